// The shipped settings screens do what they show: the key defaults, the
// fast-action set-up's rows and the display list.
#include "Application/GameSetup.h"
#include "Core/Config.h"
#include "Display/Display.h"
#include "HUD/HUD.h"
#include "HUD/HUDSimpleTextComponent.h"
#include "HUD/HUDTextTableComponent.h"
#include "Input/Input.h"
#include "MenuSystem/ConfigurationLink.h"
#include "MenuSystem/ListLinks.h"
#include "MenuSystem/MenuImage.h"
#include "MenuSystem/MenuInputConfigText.h"
#include "Platform/NullGraphics.h"
#include "Ships/Ship.h"
#include "ShippedMenusFixture.h"
#include "World/Level.h"

namespace {

// From the title to a page of the options, by keys.
class ShippedOptionsTest : public ShippedMenusTest {
protected:
    void OpenOptionsPage(uint8_t u8Key, const char* pszMenu) {
        Frames(2);
        Tap(SCAN_ESC);
        MenuTest::Tap(SCAN_Q);
        Frames(45);
        ASSERT_EQ(Current(), "options");
        Tap(u8Key);
        ASSERT_EQ(Current(), pszMenu);
    }
};

class ShippedKeysTest : public ShippedOptionsTest {
protected:
    void OpenControls() { OpenOptionsPage(SCAN_3, "options_controls"); }

    static CConfigurationLink& KeyList() { return *Object<CConfigurationLink>("ControlsKeys"); }

    static CMenuInputConfigText& KeyText(size_t uRow) {
        auto* pButton = static_cast<CMenuObjectLink*>(KeyList().m_SubObjects[uRow]);
        return *static_cast<CMenuInputConfigText*>(pButton->m_SubObjects[1]);
    }

    // Scrolls the list with its arrows until the row shows, clicks its key
    // and presses the new one.
    void Rebind(size_t uRow, uint8_t u8Scan) {
        while (uRow >= KeyList().m_u32Index + KeyList().m_u32Show) ClickOn(*Object<CMenuImage>("ControlsDown"), 4.0f);
        while (uRow < KeyList().m_u32Index) ClickOn(*Object<CMenuImage>("ControlsUp"), 4.0f);
        ClickOn(KeyText(uRow));
        ASSERT_TRUE(KeyText(uRow).m_bCapturing) << uRow;
        MenuTest::Tap(u8Scan);
        ASSERT_EQ(g_Config.m_KeyBindings[uRow], 0x100 | u8Scan) << uRow;
    }

    // Every binding the game uses and config.ini holds is the default one,
    // and every key text shows it.
    void ExpectDefaultsEverywhere() {
        CConfig saved;
        saved.Load((m_Dir.Path() / "config.ini").string());
        for (size_t uRow = 0; uRow < GAME_ACTION_COUNT; ++uRow) {
            const KeyBinding expected = g_Config.m_DefaultKeyBindings[uRow];
            EXPECT_EQ(g_Input.m_KeyBindings[uRow], expected) << GAME_ACTION_IDS[uRow];
            EXPECT_EQ(g_Config.m_KeyBindings[uRow], expected) << GAME_ACTION_IDS[uRow];
            EXPECT_EQ(saved.m_KeyBindings[uRow], expected) << GAME_ACTION_IDS[uRow];
            EXPECT_EQ(KeyText(uRow).DataHigh(), expected) << GAME_ACTION_IDS[uRow];
        }
    }
};

// A row on the first page and one only a scrolled list shows, then
// "2 default keys" on the options screen, where no key row is drawn.
TEST_F(ShippedKeysTest, DefaultKeysFromTheOptionsScreenResetEveryBinding) {
    OpenControls();
    Rebind(1, SCAN_J);
    Rebind(18, SCAN_K);
    Tap(SCAN_ESC);
    ASSERT_EQ(Current(), "options");
    Tap(SCAN_2);
    ExpectDefaultsEverywhere();
    Tap(SCAN_3);
    ASSERT_EQ(Current(), "options_controls");
    Frames(3);
    ExpectDefaultsEverywhere();
}

// Defaults clicked while the list is scrolled to its end: the rows of the
// first page, out of sight, are reset as well.
TEST_F(ShippedKeysTest, DefaultsOnAScrolledControlsScreenResetEveryBinding) {
    OpenControls();
    Rebind(1, SCAN_J);
    Rebind(20, SCAN_K);
    ASSERT_GT(KeyList().m_u32Index, 1u) << "row 1 is out of sight";
    ClickOn(*Object<CMenuText>("ControlsDefaults"));
    Frames(3);
    ExpectDefaultsEverywhere();
}

}  // namespace

namespace {

// The fast-action set-up, from the title by keys.
class ShippedSetUpTest : public ShippedMenusTest {
protected:
    void OpenSetUp() {
        Frames(2);
        Tap(SCAN_ESC);
        Tap(SCAN_1);
        ASSERT_EQ(Current(), "fast_action");
    }
};

// The rival flies for the other team whichever side the player takes; the
// other pilot flies with the player.
TEST_F(ShippedSetUpTest, TheRivalIsOnTheOtherTeam) {
    OpenSetUp();
    Tap(SCAN_3);  // teams
    ASSERT_EQ(g_GameSettings.m_s32GameMode, 1);
    for (uint8_t u8PlayerTeam : {1, 0, 1}) {
        SCOPED_TRACE(u8PlayerTeam ? "Blue" : "Red");
        EXPECT_EQ(g_GameSettings.m_u8Team[0], u8PlayerTeam);
        EXPECT_EQ(g_GameSettings.m_u8Team[1], u8PlayerTeam) << "the other pilot";
        EXPECT_EQ(g_GameSettings.m_u8Team[2], 1 - u8PlayerTeam) << "the rival";
        Tap(SCAN_N);
    }
    ASSERT_EQ(g_GameSettings.m_u8Team[0], 0) << "Red";
    Tap(SCAN_Z);  // a named rival, Razor being locked at the end of the list
    Tap(SCAN_1);
    ASSERT_EQ(Current(), "playing");
    const CLevel& level = *g_Game.m_pLevel;
    // With no other pilot the rival takes the first free slot.
    EXPECT_EQ(level.m_ShipSlots[0].m_Ship.m_u8Team, 0);
    EXPECT_EQ(level.m_ShipSlots[1].m_Ship.m_u8Team, 1) << "the rival's ship";
}

// What the rows say is what the rules use: no respawn limit (only the
// campaign counts lives), and the limit and the HUD name the score, which
// is kills twice less deaths.
TEST_F(ShippedSetUpTest, TheSetUpOffersOnlyWhatTheRulesUseAndNamesTheScore) {
    OpenSetUp();
    for (CMenuObject* pObject : Menu("fast_action")->m_Objects) {
        const auto* pList = dynamic_cast<CListLink*>(pObject);
        if (!pList) continue;
        for (const CMenuObject* pItem : pList->m_SubObjects)
            EXPECT_NE(pItem->m_s32Action, BUTTON_ACTION_SET_NUM_RESPAWNS) << pObject->m_strName;
    }
    EXPECT_EQ(Object<CMenuText>("FastActionKillsLabel")->m_strText, "Score to win");
    CHUDSimpleTextComponent* pLabel = nullptr;
    g_Assets.GetAsset("HUD_SCORE_LABEL", pLabel, false);
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(pLabel->m_strText, "Score");
}

// A RANDOM rival has no ship to name yet: the rival's corner says so
// where a named rival's name shows.
TEST_F(ShippedSetUpTest, ARandomRivalIsNamedAsSuch) {
    OpenSetUp();
    Tap(SCAN_X);  // from the rival a new player meets to RANDOM, next in the list
    ASSERT_EQ(g_GameSettings.m_strOpponentShips[1], "RANDOM");
    const auto& rivalName = *Object<CSpecialMenuText>("FastActionRivalName");
    const auto& randomName = *Object<CMenuText>("FastActionRivalsRandomName");
    EXPECT_FALSE(randomName.m_strText.empty());
    EXPECT_FLOAT_EQ(randomName.m_fX, rivalName.m_fX);
    EXPECT_FLOAT_EQ(randomName.m_fY, rivalName.m_fY);
    const auto* pRivals = Object<CListLink>("FastActionRivals");
    EXPECT_EQ(pRivals->Current(), Object<CMenuObjectLink>("FastActionRivalsRandomSide"));
    Tap(SCAN_Z);
    EXPECT_NE(g_GameSettings.m_strOpponentShips[1], "RANDOM");
    EXPECT_NE(pRivals->Current(), Object<CMenuObjectLink>("FastActionRivalsRandomSide"));
}

// A decided match: the match-over panel, then the results screen with the
// match's score list, the winner on top, until the player leaves it.
TEST_F(ShippedSetUpTest, TheResultsScreenShowsTheWinnerAndTheScores) {
    OpenSetUp();
    Tap(SCAN_1);
    ASSERT_EQ(Current(), "playing");
    CShip& rival = g_Game.m_pLevel->m_ShipSlots[1].m_Ship;
    const std::string strRival = rival.m_strDisplayName;
    rival.m_s32Kills = g_GameSettings.m_s32KillLimit;
    Frames(3);
    ASSERT_EQ(Current(), "match_over");
    Tap(SCAN_ESC);
    ASSERT_EQ(Current(), "death_free_over");
    ASSERT_EQ(g_Game.m_pLevel, nullptr);
    CHUDTextTableComponent& list = *g_Game.m_pHUD->m_pScoreList;
    list.m_bVisible = 0;
    Frames(2);
    EXPECT_TRUE(list.m_bVisible) << "drawn over the results screen";
    ASSERT_GE(list.m_Cells.size(), 3u);
    EXPECT_EQ(list.m_Cells[1][2], strRival) << "the winner heads the list";
    EXPECT_EQ(list.m_Cells[1][5], std::to_string(2 * g_GameSettings.m_s32KillLimit));
    EXPECT_FALSE(list.m_Cells[2][2].empty()) << "the player's row";

    Tap(SCAN_ESC);
    ASSERT_EQ(Current(), "main");
    list.m_bVisible = 0;
    Frames(2);
    EXPECT_FALSE(list.m_bVisible) << "the title shows no score list";
}

}  // namespace

namespace {

// The display screen on the headless adapter: a 1024 x 768 desktop whose
// modes go up to that size, at 16 and 32 bits.
class ShippedDisplayTest : public ShippedOptionsTest {
protected:
    void OpenDisplay() { OpenOptionsPage(SCAN_1, "options_display"); }

    static std::string Shown(const char* pszList) {
        const CMenuObject* pItem = Object<CListLink>(pszList)->Current();
        return pItem ? static_cast<const CMenuText*>(pItem)->m_strText : std::string("(none)");
    }
};

TEST_F(ShippedDisplayTest, TheResolutionListOffersOnlyWhatTheAdapterHas) {
    OpenDisplay();
    ASSERT_EQ(Shown("DisplayResolutions"), "800x600");
    std::vector<std::string> offered;
    for (int i = 0; i < 4; ++i) {
        Tap(SCAN_3);
        offered.push_back(Shown("DisplayResolutions"));
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"1024x768", "640x480", "800x600", "1024x768"}));
    Tap(SCAN_2);
    Tap(SCAN_2);
    EXPECT_EQ(Shown("DisplayResolutions"), "640x480");
}

// A mode set elsewhere (16 bits here) is what the lists show on entry, and
// a choice left without Apply is not shown the next time.
TEST_F(ShippedDisplayTest, TheListsShowTheModeInEffectOnEntry) {
    DisplayModeRecord mode = g_Display.GetDisplayMode();
    mode.m_u8BitsPerPixel = 16;
    ASSERT_TRUE(g_Display.SetDisplayMode(mode));
    OpenDisplay();
    EXPECT_EQ(Shown("DisplayBits"), "16 bits");
    EXPECT_EQ(Shown("DisplayResolutions"), "800x600");
    Tap(SCAN_3);
    MenuTest::Tap(SCAN_W);
    Frames(45);
    EXPECT_EQ(Shown("DisplayBits"), "32 bits");
    Tap(SCAN_ESC);
    Tap(SCAN_1);
    ASSERT_EQ(Current(), "options_display");
    EXPECT_EQ(Shown("DisplayBits"), "16 bits");
    EXPECT_EQ(Shown("DisplayResolutions"), "800x600");
}

// A mode the device refuses: the previous one comes back, the screen says
// so, and going back the lists show the mode in effect.
TEST_F(ShippedDisplayTest, ARefusedModeIsPutBackAndSaidSo) {
    OpenDisplay();
    const DisplayModeRecord before = g_Display.GetDisplayMode();
    auto* pDevice = dynamic_cast<plat::NullGraphicsDevice*>(g_Display.GetD3DDevice());
    ASSERT_NE(pDevice, nullptr);
    Tap(SCAN_3);
    ASSERT_EQ(Shown("DisplayResolutions"), "1024x768");
    pDevice->Settings().failResets = 1;
    Tap(SCAN_1);
    EXPECT_EQ(g_Display.GetDisplayMode().m_u16Width, before.m_u16Width);
    EXPECT_EQ(g_Display.GetDisplayMode().m_u16Height, before.m_u16Height);
    EXPECT_EQ(Current(), "options_display_refused");
    EXPECT_EQ(g_MenuSystem.m_Notification, 0);
    Tap(SCAN_ESC);
    ASSERT_EQ(Current(), "options_display");
    EXPECT_EQ(Shown("DisplayResolutions"), "800x600");
    EXPECT_EQ(g_PendingDisplayMode.m_u16Width, before.m_u16Width);
    Frames(45);
    EXPECT_EQ(Current(), "options_display") << "the refusal is said once";
    CConfig saved;
    saved.Load((m_Dir.Path() / "config.ini").string());
    EXPECT_EQ(saved.GetDisplayMode(1, true).m_u16Width, before.m_u16Width);
}

}  // namespace
