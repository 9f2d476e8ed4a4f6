// The HUD manager over a small arena of hand-set ships: the lists it fills,
// what a frame's update shows and hides, and what its draw puts where.
#include <algorithm>
#include <cmath>

#include "../Ships/StandInArena.h"
#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Display/ChaseCamera.h"
#include "Display/Cursor.h"
#include "Display/RenderStates.h"
#include "HUD/HUDConstants.h"
#include "HUD/HUDNumberStringComponent.h"
#include "HUD/HUDScreenEdge.h"
#include "HUD/HUDSimpleTextComponent.h"
#include "HUD/HUDStatusBarComponent.h"
#include "HUD/HUDTextBoxComponent.h"
#include "HUD/HUDTextTableComponent.h"
#include "HUD/LevelMatchFacts.h"
#include "Ships/Extras.h"
#include "ShippedHUDFixture.h"

namespace {

// Scores and match facts the tests set.
struct Facts {
    // One score for each ship slot.
    std::array<int32_t, 8> scores{};
    // Index 0 is the red team, 1 the blue.
    std::array<int32_t, 2> teamScores{};
    bool decided = false;
    bool outOfBounds = false;
    uint32_t startMs = 0;
};
// Global because the match facts are read through plain function pointers: the lambdas set in
// SetUp can capture nothing, so they reach the values here.
Facts g_Facts;

class HUDManagerTest : public ShippedHUDTest {
protected:
    void SetUp() override {
        // The base sets up first, since the layout is loaded with what it provides. Facts and
        // settings start afresh for each test, as both are globals that outlive it.
        ShippedHUDTest::SetUp();
        m_pHUD = LoadHUD();
        ASSERT_TRUE(m_pHUD);
        g_Facts = {};
        g_LevelMatchFacts.pfnGetScore = [](uint32_t slot) { return g_Facts.scores[slot]; };
        g_LevelMatchFacts.pfnGetTeamScore = [](uint32_t team) { return g_Facts.teamScores[team]; };
        g_LevelMatchFacts.pfnIsDecided = [] { return g_Facts.decided; };
        g_LevelMatchFacts.pfnIsOutOfBounds = [](uint32_t) { return g_Facts.outOfBounds; };
        g_LevelMatchFacts.pfnGetStartMs = [] { return g_Facts.startMs; };
        g_GameSettings = {};
        g_GameSettings.m_s32GameMode = 2;
        // The middle of the screen, around which the lock-on test works out its positions: 0.5 x
        // 1024 = 512.
        g_Cursor.m_fX = g_Cursor.m_fY = 0.5f;
    }
    void TearDown() override {
        // The hooks are cleared so that a later test does not read this file's facts.
        g_LevelMatchFacts = {};
        ShippedHUDTest::TearDown();
    }

    // A live ship in a slot, named after it.
    CShip& AddShip(uint8_t slot, uint8_t team = 255) {
        // The fixture owns the ship and the arena only points to it. A second call for a slot
        // replaces the ship there, which ends references to the old one. No flags and a full hull
        // make it count as live.
        auto& ship = m_Ships[slot];
        ship = std::make_unique<CShip>();
        ship->m_strDisplayName = "Ship" + std::to_string(slot);
        ship->m_u8SlotIndex = slot;
        ship->m_u8Team = team;
        ship->m_u8Flags = 0;
        ship->m_fHull = ship->m_fHullMax = 100.0f;
        ship->m_s32CharacterId = slot;
        m_Arena.m_pSlots[slot] = ship.get();
        return *ship;
    }
    std::string Cell(const CHUDTextTableComponent* table, uint32_t row, uint32_t column) {
        return table->m_Cells[row][column];
    }
    CHUDSimpleTextComponent* Text(size_t i) { return m_pHUD->m_pSimpleTexts[i]; }

    CHUD* m_pHUD = nullptr;
    StandInArena m_Arena;
    std::array<std::unique_ptr<CShip>, 8> m_Ships;
};

// Sorting by score puts slot 1 (7) first; slots 0 and 2 tie at 5 and stay in slot order; 255 marks
// places without a pilot. Table row 0 is the heading, so a pilot in place n stands in row n + 1.
// The row colour is the team plus 1, and 3 more for a pilot who left.
TEST_F(HUDManagerTest, TheScoreListSortsStablyAndKeepsAPilotWhoLeft) {
    AddShip(0, 0);
    AddShip(1, 1);
    AddShip(2, 0);
    AddShip(3, 1);
    g_Facts.scores = {5, 7, 5, 1};
    // Slot 1's ping as a host measured it; slot 0 (the host) has none.
    g_Game.m_PlayerRecords[1].m_fLatency = 0.0374f;
    m_pHUD->SetTeamGame(true);
    m_pHUD->SetScoreColumns(3);
    // Has to run while slot 2 still has its ship: the name and team shown for the departed pilot
    // are those noted here.
    m_pHUD->UpdatePilotSlots();
    m_Arena.m_pSlots[2] = nullptr;  // its pilot left
    m_pHUD->FillScoreList();
    EXPECT_EQ(m_pHUD->m_ScoreOrder, (std::array<uint8_t, 8>{1, 0, 2, 3, 255, 255, 255, 255}));
    const CHUDTextTableComponent* list = m_pHUD->m_pScoreList;
    EXPECT_EQ(Cell(list, 0, 2), "Player");
    EXPECT_EQ(list->m_RowColorIndex[0], 6u);
    EXPECT_EQ(Cell(list, 1, 2), "Ship1");
    EXPECT_EQ(Cell(list, 1, 4), "Blue");
    // 0.0374 s is 37.4 ms, shown without the fraction.
    EXPECT_EQ(Cell(list, 1, 6), "37 ms");
    EXPECT_EQ(Cell(list, 2, 6), "0 ms") << "slot 0";
    EXPECT_EQ(list->m_RowColorIndex[1], 2u);
    EXPECT_EQ(Cell(list, 3, 2), "Ship2");
    EXPECT_EQ(Cell(list, 3, 4), "Red") << "a pilot who left keeps its team";
    EXPECT_EQ(list->m_RowColorIndex[3], 1u + 3u);
    g_Facts.decided = true;
    m_pHUD->FillScoreList();
    EXPECT_EQ(list->m_RowColorIndex[3], 1u) << "a decided match shows the row as it stood";

    // Column sets: only the shown columns are written.
    const struct {
        uint32_t set;
        bool remoteId, team, ping;
    } sets[] = {{0, false, false, false}, {1, false, true, false}, {2, true, false, true}, {3, true, true, true}};
    for (const auto& c : sets) {
        SCOPED_TRACE(c.set);
        m_pHUD->SetScoreColumns(c.set);
        m_pHUD->FillScoreList();
        // Row 1 is slot 1, the one with a measured ping. A hidden column is expected to be empty,
        // so a refill must also clear what an earlier set wrote; the score in column 5 belongs to
        // every set.
        EXPECT_EQ(!Cell(list, 1, 0).empty(), c.remoteId);
        EXPECT_EQ(!Cell(list, 1, 4).empty(), c.team);
        EXPECT_EQ(!Cell(list, 1, 6).empty(), c.ping);
        EXPECT_EQ(Cell(list, 1, 5), "7");
    }
    m_pHUD->SetScoreColumns(4);  // no such set: nothing changes
    // Set 3, the last valid one, shows column 0, so it must still be shown.
    EXPECT_EQ(list->m_ShowColumn[0], 1);
    // The player records belong to the global game, so the ping is taken out again for later
    // tests.
    g_Game.m_PlayerRecords[1] = NetPlayerRecord{};
}

// The line under the list says a match ended with no one ahead: equal top
// scores in a free-for-all, equal team totals in a team match. While the
// list is only the standings it says nothing.
TEST_F(HUDManagerTest, AResultWithNoOneAheadSaysSoUnderTheList) {
    // Pilots 0 and 1 lead level at 6 in the third case, yet the teams stand 8 to 11, so someone is
    // ahead. In the last case the pilots' own scores would add up to 8 and 6; the 7 to 7 passed in
    // has to decide.
    const struct {
        const char* what;
        bool team;
        std::array<int32_t, 8> scores;
        std::array<int32_t, 2> teamScores;
        bool level;
    } cases[] = {
        {"two on top", false, {3, 5, 5, 1}, {}, true},
        {"only lower ties", false, {-2, 5, -2, 1}, {}, false},
        {"a team ahead of a tie on top", true, {6, 6, 2, 5}, {8, 11}, false},
        {"team totals level", true, {6, 1, 2, 5}, {7, 7}, true},
    };
    for (uint8_t slot = 0; slot < 4; ++slot) AddShip(slot, slot % 2);
    m_pHUD->UpdatePilotSlots();
    // The first flush drops texts queued earlier, so only the list's own draw is looked at. The
    // requests are copied before the second flush empties the queue; they point to cached texts,
    // which are still read afterwards.
    const auto saysLevel = [this] {
        g_TextMaster.Flush();
        m_pHUD->DrawScoreList();
        const std::vector<TextRequest> texts = Queued();
        g_TextMaster.Flush();
        return std::any_of(texts.begin(), texts.end(), [](const TextRequest& text) {
            return text.m_pCachedText->m_strText == HUD_LEVEL_END_TEXT;
        });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_Facts.scores = c.scores;
        g_Facts.teamScores = c.teamScores;
        m_pHUD->SetTeamGame(c.team);
        m_pHUD->FillScoreList();
        m_pHUD->ShowScoreList();
        // The same scores are checked twice, so only the change from standings to result can bring
        // the line up.
        EXPECT_FALSE(saysLevel()) << "the standings during the match";
        m_pHUD->ShowMatchResult();
        EXPECT_EQ(saysLevel(), c.level);
        // Hiding the list takes the next case back to plain standings.
        m_pHUD->HideScoreList();
    }
}

// Texts 13 and 15 belong to red and move together; 16 is blue's score. The lines are 30 apart, so
// with the shipped 440 the trailing team stands at 470. A tie leaves red on top.
TEST_F(HUDManagerTest, TheLeadingTeamsScoreLineIsOnTop) {
    AddShip(0, 0);
    m_pHUD->SetTeamGame(true);
    const int32_t top = m_pHUD->m_s32TopTeamScoreY;
    for (const auto& [red, blue] : {std::pair{3, 5}, std::pair{5, 3}, std::pair{4, 4}}) {
        g_Facts.teamScores = {red, blue};
        m_pHUD->FillScoreList();
        const bool blueLeads = red < blue;
        EXPECT_EQ(Text(15)->m_s32BaseY, blueLeads ? top + 30 : top) << red << ":" << blue;
        EXPECT_EQ(Text(13)->m_s32BaseY, Text(15)->m_s32BaseY);
        EXPECT_EQ(Text(16)->m_s32BaseY, blueLeads ? top : top + 30);
        EXPECT_EQ(Text(15)->m_strText, std::to_string(red));
    }
}

// Group bits stand for banks, lowest first: 0b00111 takes in banks 0 to 2. A paired bank reads
// "2x", a missile gets icon 1, and an empty bank has no text and icon -1. The colour index is the
// bank's state, 0 ready, 1 repeat delay, 2 warming up, 3 unable to fire, plus 4 outside the group.
TEST_F(HUDManagerTest, TheWeaponListShowsIconsCountsAndRowStates) {
    CShip& ship = AddShip(0);
    CProjectile missile;
    missile.m_u8ProjectileType = PROJECTILE_TYPE_MISSILE;
    CWeapon* banks = ship.m_Weapons;
    banks[0].m_s32WeaponId = 1;
    banks[0].m_strName = "Laser";
    banks[0].m_bPaired = 1;
    banks[0].m_fEnergyUse = 5.0f;
    banks[1].m_s32WeaponId = 2;
    banks[1].m_strName = "Swarm";
    banks[1].m_fAmmoMax = 8.0f;
    banks[1].m_fAmmo = 0.0f;
    banks[1].m_pProjectile = &missile;
    banks[2].m_s32WeaponId = 3;
    banks[2].m_strName = "Cannon";
    banks[2].m_u32WarmUpMs = 300;
    banks[2].m_u32RepeatDelayMs = 800;
    banks[2].m_u32LastShotMs = NowMs();
    ship.m_fWeaponEnergy = 10.0f;
    ship.m_u32WeaponGroups = 0b00111;
    m_pHUD->FillWeaponList(ship);
    const CHUDTextTableComponent* list = m_pHUD->m_pWeaponList;
    EXPECT_EQ(Cell(list, 0, 0), "2x Laser");
    EXPECT_EQ(Cell(list, 1, 0), "1x Swarm");
    EXPECT_EQ(Cell(list, 1, 1), "0");
    EXPECT_EQ(Cell(list, 3, 0), "");
    EXPECT_EQ(list->m_RowIcon, (std::vector<int16_t>{0, 1, 0, -1, -1}));
    EXPECT_EQ(list->m_RowColorIndex[0], 0u) << "ready";
    EXPECT_EQ(list->m_RowColorIndex[1], 3u) << "out of ammunition";
    EXPECT_EQ(list->m_RowColorIndex[2], 2u) << "warming up";
    // 400 ms after the shot the 300 ms of warm-up are over but the 800 ms of delay are not. Energy
    // 4 is below the 5 that bank 0 uses, and 0b00110 drops that bank from the group.
    AdvanceMs(400);
    ship.m_fWeaponEnergy = 4.0f;
    ship.m_u32WeaponGroups = 0b00110;
    m_pHUD->Update(&ship);
    EXPECT_EQ(list->m_RowColorIndex[0], 3u + 4u) << "short of energy, outside the group";
    EXPECT_EQ(list->m_RowColorIndex[2], 1u) << "waiting out the repeat delay";
    // Now 800 ms have passed since the shot, so the delay is just over.
    AdvanceMs(400);
    m_pHUD->Update(&ship);
    EXPECT_EQ(list->m_RowColorIndex[2], 0u);
}

// A flashed text lasts 500 ms: still there at 499, gone at 500. The missile warning, started at
// the same moment, lasts 3000 ms: 499 + 1 + 2500.
TEST_F(HUDManagerTest, FlashedTextsAndTheMissileWarningHideOnTime) {
    CShip& ship = AddShip(0);
    m_pHUD->FlashMessage(HUD_MESSAGE_NO_AMMO);
    m_pHUD->FlashMessage(17);  // past the texts: ignored
    m_pHUD->ShowMissileWarning();
    AdvanceMs(499);
    m_pHUD->Update(&ship);
    EXPECT_TRUE(Text(HUD_MESSAGE_NO_AMMO)->m_bVisible);
    AdvanceMs(1);
    m_pHUD->Update(&ship);
    EXPECT_FALSE(Text(HUD_MESSAGE_NO_AMMO)->m_bVisible);
    EXPECT_TRUE(m_pHUD->m_pBoxes[6]->m_bVisible);
    AdvanceMs(2500);
    m_pHUD->Update(&ship);
    EXPECT_FALSE(m_pHUD->m_pBoxes[6]->m_bVisible);
}

TEST_F(HUDManagerTest, TheTimerShowsTheLastMinuteOrWithTheScoreList) {
    CShip& ship = AddShip(0);
    CHUDNumberStringComponent* timer = m_pHUD->m_pNumberStrings[5];
    g_Facts.startMs = NowMs();
    g_GameSettings.m_s32RoundLength = 120000;
    const struct {
        int32_t mode;
        uint32_t afterMs;
        bool scores, decided, visible;
    } cases[] = {
        {2, 30000, false, false, false}, {2, 0, true, false, true},   {2, 30000, false, false, true},
        {2, 0, false, true, false},      {0, 0, false, false, false}, {7, 0, false, false, false},
    };
    // Time adds up over the cases. After 30 s of the 120 s round 90 s are left, too many to show
    // without the score list; after 60 s exactly 60 are left and the timer appears by itself.
    // Later cases stay at that moment and hide it by a decided match or by the mode.
    uint32_t elapsed = 0;
    for (const auto& c : cases) {
        AdvanceMs(c.afterMs);
        elapsed += c.afterMs;
        SCOPED_TRACE(elapsed);
        g_GameSettings.m_s32GameMode = c.mode;
        m_pHUD->m_pScoreList->m_bVisible = c.scores;
        g_Facts.decided = c.decided;
        // Switched on before each update, so a hidden timer is the update's own doing and not left
        // from the case before.
        timer->m_bVisible = 1;
        m_pHUD->Update(&ship);
        EXPECT_EQ(timer->m_bVisible != 0, c.visible);
    }
    EXPECT_FLOAT_EQ(timer->m_fValue, 60.0f);
}

// The bars run weapon, extra, special, hull, but the colours lie in threes in another order: hull
// from 0, weapon from 3, extra from 6, special from 9. Mixing up the two orders would test the
// wrong meter.
TEST_F(HUDManagerTest, MeterColoursFollowTheirRulesAndTheFirstFullSpecialMeterDoesNotFlash) {
    CShip& ship = AddShip(0);
    m_pHUD->SetMeterMaximums(100.0f, 100.0f, 100.0f, 100.0f);
    const auto color = [this](size_t bar) { return m_pHUD->m_pStatusBars[bar]->m_pBarImage->m_D3DCDiffuseColor; };
    const auto& colors = m_pHUD->m_u32MeterColors;
    ship.m_fWeaponEnergy = 50.0f;
    ship.m_fExtraEnergy = 100.0f;
    ship.m_fSpecialMeter = 100.0f;
    ship.m_fHull = 10.0f;
    m_pHUD->m_bSuppressMeterFlash = 1;
    // Meters move at 5 ms a pixel, so 100 updates of 10 ms give time for 200 pixels. One big step
    // would not do the same, because the first update after a rest only starts the clock.
    for (int i = 0; i < 100; ++i) {
        AdvanceMs(10);
        m_pHUD->Update(&ship);
    }
    EXPECT_EQ(color(0), colors[3 + 1]) << "weapon not full";
    EXPECT_EQ(color(1), colors[6]) << "extra full";
    EXPECT_FALSE(m_pHUD->m_FlashFade.m_bReady) << "the level start's full meter";
    // The first fill uses the suppression up, which is what lets the later fill flash.
    EXPECT_FALSE(m_pHUD->m_bSuppressMeterFlash);
    // Low hull and the full special meter blink.
    const struct {
        uint32_t ms;
        uint32_t hull, special;
    } blinks[] = {{20, colors[2], colors[9]}, {60, colors[1], colors[9]}, {80, colors[1], colors[11]}};
    for (const auto& c : blinks) {
        // Moves the clock to the wanted point within a 100 ms blink period. At 30 past with 20
        // wanted it adds (20 + 100 - 30) % 100 = 90. The 100 keeps the unsigned subtraction from
        // going below zero.
        AdvanceMs((c.ms + 100 - NowMs() % 100) % 100);
        m_pHUD->Update(&ship);
        EXPECT_EQ(color(3), c.hull) << c.ms;
        EXPECT_EQ(color(2), c.special) << c.ms;
    }
    // The meter has to drop first, as the flash comes from filling up and not from being full.
    ship.m_fSpecialMeter = 0.0f;
    for (int i = 0; i < 100; ++i) {
        AdvanceMs(10);
        m_pHUD->Update(&ship);
    }
    EXPECT_EQ(color(2), colors[10]);
    ship.m_fSpecialMeter = 100.0f;
    // Stops at the first flash; going on could let the fade finish before it is checked.
    for (int i = 0; i < 100 && !m_pHUD->m_FlashFade.m_bReady; ++i) {
        AdvanceMs(10);
        m_pHUD->Update(&ship);
    }
    EXPECT_TRUE(m_pHUD->m_FlashFade.m_bReady) << "a later fill flashes";
}

// The extra meter turns to its third colour whenever the meter holds less
// than the ship's extra needs to start, even when that is more than one use
// costs.
TEST_F(HUDManagerTest, TheExtraMeterShowsWhenItHoldsTooLittleForTheExtra) {
    CShip& ship = AddShip(0);
    ship.m_fExtraEnergyMax = 100.0f;
    m_pHUD->SetMeterMaximums(100.0f, 100.0f, 100.0f, 100.0f);
    const auto& colors = m_pHUD->m_u32MeterColors;
    const struct {
        float min;  // below 0: the ship carries no extra
        float energy;
        uint32_t color;
    } cases[] = {
        {30.0f, 100.0f, colors[6]}, {30.0f, 50.0f, colors[7]}, {30.0f, 30.0f, colors[7]},
        {30.0f, 20.0f, colors[8]},  {30.0f, 10.0f, colors[8]}, {30.0f, 0.0f, colors[8]},
        {-1.0f, 10.0f, colors[7]},  {0.0f, 10.0f, colors[7]},
    };
    // One use costs a third of the starting minimum. With a minimum of 30 and energy 20 two uses
    // of 10 could be paid, yet the extra cannot start, so the third colour is right. Exactly 30 is
    // enough. No extra, or a minimum of 0, never counts as short.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "start at " << c.min << ", energy " << c.energy);
        ship.m_pExtra.reset();
        if (c.min >= 0.0f) {
            ship.m_pExtra = std::make_unique<CAfterburner>();
            ship.m_pExtra->m_fMin = c.min;
            ship.m_pExtra->m_fCostPerUse = c.min / 3.0f;
        }
        ship.m_fExtraEnergy = c.energy;
        // The updates go on for a second so that the meter has settled at the new energy before
        // its colour is read.
        for (int i = 0; i < 100; ++i) {
            AdvanceMs(10);
            m_pHUD->Update(&ship);
        }
        EXPECT_EQ(m_pHUD->m_pStatusBars[1]->m_pBarImage->m_D3DCDiffuseColor, c.color);
        if (ship.m_pExtra) {
            // The extra needs its ship before it is started. Comparing Activate with the colour
            // ties the meter to the extra's own rule, and not just to the table above.
            ship.m_pExtra->SetShip(ship);
            EXPECT_EQ(ship.m_pExtra->Activate(), c.color != colors[8]) << "the colour tells whether the key starts it";
            ship.m_pExtra->Deactivate(true);
        }
    }
    // If both colours were the same, the cases above could not tell a short meter from a usable
    // one.
    EXPECT_NE(colors[8], colors[7]) << "the shipped HUD gives the short meter a colour of its own";
}

TEST_F(HUDManagerTest, AnAnnouncersPortraitShowsForTwoSecondsThenTheOwnReturns) {
    CShip& ship = AddShip(0);
    ship.m_s32CharacterId = 3;
    // Portrait time runs on the game's frame seconds, not on the fake clock: three updates make
    // 1.5 s and the fourth reaches 2 s. The value is global and is put back at the end.
    g_Game.m_fFrameSeconds = 0.5f;
    m_pHUD->ShowPortrait(9);
    for (int frame = 0; frame < 3; ++frame) m_pHUD->Update(&ship);
    EXPECT_EQ(m_pHUD->m_u32PortraitIndex, 9u);
    m_pHUD->Update(&ship);
    EXPECT_EQ(m_pHUD->m_u32PortraitIndex, 3u);
    m_pHUD->ShowPortrait(99);
    EXPECT_EQ(m_pHUD->m_u32PortraitIndex, 0u) << "outside the portraits: the generic one";
    g_Game.m_fFrameSeconds = 0.0f;
}

TEST_F(HUDManagerTest, TheTargetSectionShowsNoTargetATargetOrALostOne) {
    CShip& ship = AddShip(0);
    CShip& other = AddShip(1);
    // In order: the target-lost text, the no-target text and the target's own section. Exactly one
    // should show at a time.
    const auto section = [this] {
        return std::array<bool, 3>{Text(3)->m_bVisible != 0, Text(4)->m_bVisible != 0, Text(7)->m_bVisible != 0};
    };
    m_pHUD->Update(&ship);
    m_pHUD->Draw(&ship);
    EXPECT_EQ(section(), (std::array<bool, 3>{false, true, false}));
    ship.m_u8TargetSlot = 1;
    m_pHUD->Update(&ship);
    m_pHUD->Draw(&ship);
    EXPECT_EQ(section(), (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(Text(1)->m_strText, "Ship1");
    EXPECT_TRUE(Text(1)->m_bVisible);
    // An untargetable ship is still the chosen target, so it shows as lost. A ship without hull is
    // no target at all, and the HUD lets go of its pointer.
    other.m_u16Status = SHIP_STATUS_UNTARGETABLE;
    m_pHUD->Update(&ship);
    m_pHUD->Draw(&ship);
    EXPECT_EQ(section(), (std::array<bool, 3>{true, false, false}));
    other.m_fHull = 0.0f;
    m_pHUD->Update(&ship);
    m_pHUD->Draw(&ship);
    EXPECT_EQ(section(), (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(m_pHUD->m_pTarget, nullptr);
    EXPECT_FALSE(Text(1)->m_bVisible);
}

TEST(HUDScreenEdgeTest, TagsSitOverShipsOnScreenAndArrowsAtTheEdgesOtherwise) {
    // Centre, edges, then the half sizes of arrow (8 x 6) and tag (10 x 4). Results are top-left
    // corners: a tag in the middle sits at 512 - 10 = 502 and 384 - 4 = 380, while an arrow at the
    // left edge starts at 16 + 8 = 24 and one at the bottom at 752 - 6 = 746. A depth above 1 lies
    // behind the camera, where sides swap: x of -2.5 goes to the right edge.
    const ScreenEdgeLayout layout{512, 384, 16, 16, 1008, 752, 8, 6, 10, 4};
    const struct {
        const char* what;
        plat::Vec3 point;
        bool onScreen;
        int32_t x, y;
    } cases[] = {
        {"centre", {0, 0, 0.5f}, true, 502, 380},
        {"left", {-1.5f, 0, 0.5f}, false, 24, 378},
        {"right", {1.5f, 0, 0.5f}, false, 1000, 378},
        {"top", {0, 1.5f, 0.5f}, false, 504, 22},
        {"bottom", {0, -1.5f, 0.5f}, false, 504, 746},
        {"top left corner", {-3, 3, 0.5f}, false, 24, 22},
        {"behind, to the side", {-2.5f, 1.5f, 1.5f}, false, 1000, 186},
        {"behind, to the top", {0, -2, 1.5f}, false, 1000, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenEdgePlacement at = PlaceOnScreenEdge(c.point, layout);
        EXPECT_EQ(at.m_bOnScreen, c.onScreen);
        EXPECT_EQ(at.m_s32X, c.x);
        EXPECT_EQ(at.m_s32Y, c.y);
    }
}

// The target's larger tag goes round the same point as the ship's own: in
// front of the camera and, turned towards the ship, behind it.
TEST_F(HUDManagerTest, TheTargetsTagIsCentredOnTheShipsTag) {
    CShip& ship = AddShip(0);
    CShip& target = AddShip(1);
    ship.m_u8TargetSlot = 1;
    ASSERT_TRUE(SetDefaultViewAndProjection());
    // With an identity view the z of a position is the distance ahead, so 200 is in front and -200
    // behind. In front the tags are images 2 and 3, otherwise the arrows 0 and 1.
    g_ChaseCamera.m_ViewMatrix = plat::MatrixIdentity();
    const struct {
        const char* what;
        plat::Vec3 position;
        size_t own, targets;
    } cases[] = {{"in front", {40, 20, 200}, 2, 3}, {"behind", {40, 20, -200}, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target.m_VecPosition = c.position;
        m_pHUD->Update(&ship);
        TakeSprites();
        m_pHUD->Draw(&ship);
        const std::vector<SpriteDraw> sprites = TakeSprites();
        // The tags differ in size, so their centres are compared and not their corners. A tag that
        // was not drawn has to fail here: two missing ones would both give 0, 0 and pass as equal.
        const auto centreOf = [&](size_t tag) {
            for (const SpriteDraw& sprite : sprites)
                if (FrameOf(*m_pHUD->m_pTags[tag], sprite) >= 0)
                    return std::pair{sprite.x + sprite.w / 2, sprite.y + sprite.h / 2};
            ADD_FAILURE() << "tag " << tag << " not drawn";
            return std::pair{0.0f, 0.0f};
        };
        const auto own = centreOf(c.own), targets = centreOf(c.targets);
        // Half a pixel is allowed for rounding to whole pixels.
        EXPECT_NEAR(own.first, targets.first, 0.5f);
        EXPECT_NEAR(own.second, targets.second, 0.5f);
    }
}

// Halfway through the lock the cursor is 0.0375 of the screen to the right of the middle and above
// it: 0.5375 x 1024 rounds to 550 and 0.4625 x 768 to 355. Half the image is then taken off, as
// the position is its top-left corner. Frame 1 is the sliding cursor, frame 0 the locked one.
TEST_F(HUDManagerTest, TheLockOnCursorSlidesInThenLocksWithOneSound) {
    CShip& ship = AddShip(0);
    AddShip(1);
    ship.m_u8TargetSlot = ship.m_u8AimedShipSlot = 1;
    CDisplayObject2D* cursor = m_pHUD->m_pLockOnCursor;
    const int32_t halfW = int32_t(cursor->m_u32Width / 2);
    const int32_t halfH = int32_t(cursor->m_u32Height / 2);
    ship.m_fLockProgress = 0.5f;
    m_pHUD->Update(&ship);
    m_pHUD->Draw(&ship);
    EXPECT_EQ(cursor->m_u16CurrentFrame, 1);
    EXPECT_EQ(cursor->m_s32X, int32_t(std::lround((0.5f + 0.0375f) * 1024)) - halfW);
    EXPECT_EQ(cursor->m_s32Y, int32_t(std::lround((0.5f - 0.0375f) * 768)) - halfH);
    EXPECT_FALSE(m_pHUD->m_bLockSoundPlayed);
    ship.m_fLockProgress = 1.0f;
    // No update in between: the draw takes the progress from the ship itself and notes that the
    // sound was played.
    m_pHUD->Draw(&ship);
    EXPECT_EQ(cursor->m_u16CurrentFrame, 0);
    EXPECT_EQ(cursor->m_s32X, 512 - halfW);
    EXPECT_EQ(cursor->m_s32Y, 384 - halfH);
    EXPECT_TRUE(m_pHUD->m_bLockSoundPlayed);
}

TEST_F(HUDManagerTest, ThePauseMessageIsDrawnLastAfterTheTexts) {
    CShip& ship = AddShip(0);
    m_pHUD->FlashMessage(HUD_MESSAGE_ABSORBED);
    m_pHUD->SetPauseMessageVisible(true);
    m_pHUD->Update(&ship);
    TakeSprites();
    m_pHUD->Draw(&ship);
    const std::vector<SpriteDraw> sprites = TakeSprites();
    ASSERT_FALSE(sprites.empty());
    // Sprites are recorded in draw order, so the last one is what lies on top of everything else.
    EXPECT_EQ(FrameOf(*m_pHUD->m_pBoxes[10]->m_pImage, sprites.back()), 0);
    EXPECT_EQ(g_TextMaster.m_u32NumRequests, 0u) << "the draw flushed its texts";
}

TEST_F(HUDManagerTest, TheMessageBoxStillWrapsAfterTheTextMasterDropsItsFonts) {
    // Every game start drops the text master's fonts.
    g_TextMaster.Clear(TEXT_CLEAR_STRINGS | TEXT_CLEAR_FONTS);
    // Wrapping needs the width of the text, so the font has to be available again after the clear.
    // The two words cannot share a row, and blank rows are left out of the count, so at least two
    // must hold text.
    m_pHUD->m_pMessageBox->AddLine(std::string(60, 'w') + " " + std::string(60, 'w'));
    const std::vector<std::string>& rows = m_pHUD->m_pMessageBox->m_Rows;
    EXPECT_GE(std::count_if(rows.begin(), rows.end(), [](const std::string& row) { return !row.empty(); }), 2);
}

}  // namespace
