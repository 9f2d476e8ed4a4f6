/*
 * Checks what a starting level makes of the game settings: which ships fill the slots, with what
 * names, pilots, colours, skill and hull, and what is given back when ships or levels go. The
 * settings are global and are read as the ships are placed, so a test writes them before it starts
 * a level. Later tests work on the running level: they add and remove ships, drain the pilot pool,
 * and unload and restart. Two pieces of state outlive a level and are watched for traces of it,
 * the ship meshes' materials and the space dust.
 */
#include <string>
#include <vector>

#include "Core/Random.h"
#include "Display/DisplayMesh.h"
#include "Display/SpaceDust.h"
#include "Pilots/LocalPilot.h"
#include "Support/FatalErrorHook.h"
#include "World/MatchFixture.h"

namespace {

// An entry is the point's index followed by x, y and z. The eight places all differ, so a ship put
// at another slot's point fails the position check.
const char* kRing =
    "SpawnPoint 0 0 0 120 SpawnPoint 1 120 0 0 SpawnPoint 2 0 0 -120 SpawnPoint 3 -120 0 0 "
    "SpawnPoint 4 0 120 0 SpawnPoint 5 0 -120 0 SpawnPoint 6 60 60 60 SpawnPoint 7 -60 -60 -60";

TEST_F(MatchTest, WithEveryOpponentNoneOnlyThePlayerFliesAtSpawnPointZero) {
    auto level = Started(kRing);
    CShip& player = *level->GetShip(0);
    EXPECT_EQ(player.m_strName, "Beth");
    EXPECT_EQ(player.m_pPilot, &g_LocalPilot);
    EXPECT_EQ(player.m_VecPosition, (plat::Vec3{0, 0, 10}));
    EXPECT_TRUE(player.IsActive());
    EXPECT_TRUE(level->m_SlotInfo[0].m_bOccupied);
    // Slots that drew no opponent must stay free, since a free slot is what a later add looks for.
    for (uint32_t g = 1; g < LEVEL_SHIP_SLOTS; ++g) EXPECT_TRUE(level->m_ShipSlots[g].m_bFree) << g;
    EXPECT_TRUE(level->m_bReady && level->m_bStarted);
    EXPECT_EQ(level->GetShip(8), nullptr);
}

TEST_F(MatchTest, RandomOpponentsDrawTheSharedTableInEntryOrderAndAreNamedBySlot) {
    Opponents({"RANDOM", "random", "RANDOM", "RANDOM", "RANDOM", "RANDOM", "RANDOM"});
    g_RandomTable.Fill(77);
    // The copy has to be taken after Fill and before the level starts: it then yields the same
    // numbers the level is about to draw.
    RandomTable replay = g_RandomTable;
    auto level = Started(kRing);
    for (uint32_t g = 1; g < LEVEL_SHIP_SLOTS; ++g) {
        // One draw picks one opponent, from entries 1 to 8 of the names: a draw of 13 gives 13 % 8
        // = 5, so entry 6. Entry 0 is out of reach.
        const std::string drawn = CHARACTER_SHORT_NAMES[1 + static_cast<uint32_t>(replay.Next()) % 8];
        const CShip& ship = *level->GetShip(g);
        EXPECT_EQ(ship.m_strName, drawn + " " + std::to_string(g));
        EXPECT_EQ(ship.m_VecPosition, level->m_VecSpawnPoints[g]);
        EXPECT_EQ(ship.m_u8SlotIndex, g);
        EXPECT_EQ(ship.m_pPilot, &level->m_AIPilots[g - 1].m_Pilot);
    }
    // Equal cursors show that the level took one number per opponent and no more; an extra draw
    // would shift whatever reads the table next.
    EXPECT_EQ(g_RandomTable.m_s32Cursor, replay.m_s32Cursor);

    // The campaign keeps the asset's own name.
    g_GameSettings.m_s32GameMode = 0;
    Opponents({"Razor", "NONE", "NONE", "NONE", "NONE", "NONE", "NONE"});
    // The same level is started again without an Unload, and slot 1 is filled anew from the
    // changed settings.
    level->Start();
    EXPECT_EQ(level->GetShip(1)->m_strName, "Razor");
}

TEST_F(MatchTest, TeamColoursOnlyInTeamModesAndThePlayerWearsItsOwnTeams) {
    struct Case {
        int32_t mode;
        uint8_t playerTeam;
        uint8_t colourOn;
    };
    // Mode 1 runs with the player on either team; modes 2 and 7 must leave the colour off although
    // the teams are set.
    const Case cases[] = {{1, 0, 1}, {1, 1, 1}, {2, 1, 0}, {7, 1, 0}};
    for (const Case& c : cases) {
        g_GameSettings.m_s32GameMode = c.mode;
        // Entry 0 is the player's team; the ships in slots 1 and 2 are on teams 0 and 1. The
        // player's mate is therefore ship 1 when it flies for team 0 and ship 2 otherwise.
        g_GameSettings.m_u8Team = {c.playerTeam, 0, 1};
        Opponents({"Chief", "Jazz"});
        auto level = Started(kRing);
        for (uint32_t g = 0; g < 3; ++g) EXPECT_EQ(level->GetShip(g)->m_bTeamColor, c.colourOn) << c.mode << " " << g;
        if (!c.colourOn) continue;
        // Team 0 red, team 1 blue, the player's ship like its team mates.
        const CShip& teamMate = *level->GetShip(c.playerTeam == 0 ? 1 : 2);
        EXPECT_EQ(level->GetShip(0)->m_TeamColor.r, teamMate.m_TeamColor.r) << int(c.playerTeam);
        EXPECT_EQ(level->GetShip(0)->m_TeamColor.b, teamMate.m_TeamColor.b) << int(c.playerTeam);
        EXPECT_EQ(level->GetShip(1)->m_TeamColor.r, 1.0f);
        EXPECT_EQ(level->GetShip(1)->m_TeamColor.b, 0.0f);
        EXPECT_EQ(level->GetShip(2)->m_TeamColor.b, 1.0f);
        EXPECT_EQ(level->GetShip(2)->m_TeamColor.r, 0.0f);
    }
}

// What the score list, target box and announcer show: outside the campaign
// a name that would repeat carries the slot number; a lone copy and every
// campaign ship keep the plain name.
TEST_F(MatchTest, ShownNamesThatWouldRepeatCarryTheSlot) {
    struct Case {
        int32_t mode;
        std::initializer_list<const char*> opponents;
        std::vector<std::string> shown;  // slots 0 up
    };
    // The first holder of a name keeps it plain: Razor in slots 1, 3 and 4 shows as "Razor",
    // "Razor 3" and "Razor 4". The player counts as a holder too, so an opposing Beth in slot 1
    // becomes "Beth 1".
    const Case cases[] = {
        {2, {"Razor", "Jazz", "Razor", "Razor"}, {"Beth", "Razor", "Jazz", "Razor 3", "Razor 4"}},
        {1, {"Beth", "Chief"}, {"Beth", "Beth 1", "Chief"}},
        {0, {"Razor", "Razor"}, {"Beth", "Razor", "Razor"}},
    };
    for (const Case& c : cases) {
        g_GameSettings.m_s32GameMode = c.mode;
        // The first case names four opponents and the later ones two, so the list is emptied
        // before it is filled.
        for (std::string& name : g_GameSettings.m_strOpponentShips) name = "NONE";
        Opponents(c.opponents);
        auto level = Started(kRing);
        for (uint32_t g = 0; g < c.shown.size(); ++g)
            EXPECT_EQ(level->GetShip(g)->m_strDisplayName, c.shown[g]) << c.mode << " slot " << g;
    }
    // A network player keeps the player's own name, even on a repeated ship.
    g_GameSettings.m_s32GameMode = 2;
    Opponents({"Razor"});
    auto level = Started(kRing);
    uint32_t u32Slot = 0;
    ASSERT_TRUE(level->AddNetworkShip(&u32Slot, "Razor", "Ann", 0, LEVEL_ANY_SLOT));
    EXPECT_EQ(level->GetShip(u32Slot)->m_strDisplayName, "Ann");
}

TEST_F(MatchTest, ComputerShipsAreScaledByDifficultyAndSkill) {
    struct Case {
        int32_t mode;
        float difficulty;
        int32_t skill;
        uint32_t pilotSkill;
        float hullMax;
    };
    // In mode 0 the skill is multiplied by the difficulty, 80 * 0.75 = 60, and the hull falls with
    // the difficulty. In mode 2 the skill passes unchanged. There skill 30 gives hull 80 but 11
    // gives the full 100, so the reduction is no simple "at or below" threshold.
    const Case cases[] = {
        {0, 0.5f, 80, 40, 70.0f},  {0, 0.75f, 80, 60, 80.0f}, {0, 1.0f, 80, 80, 100.0f},
        {2, 0.5f, 10, 10, 70.0f},  {2, 1.0f, 30, 30, 80.0f},  {2, 1.0f, 11, 11, 100.0f},
    };
    for (const Case& c : cases) {
        g_GameSettings.m_s32GameMode = c.mode;
        g_GameSettings.m_fDifficulty = c.difficulty;
        g_GameSettings.m_s32AISkill[0] = c.skill;
        Opponents({"Chief"});
        auto level = Started(kRing);
        EXPECT_EQ(level->m_AIPilots[0].m_Pilot.m_u32Skill, c.pilotSkill) << c.mode << " " << c.skill;
        EXPECT_FLOAT_EQ(level->GetShip(1)->m_fHullMax, c.hullMax) << c.mode << " " << c.skill;
    }
}

TEST_F(MatchTest, AddsThatFindNoSlotOrPilotChangeNothing) {
    Opponents({"Chief", "Jazz"});
    auto level = Started(kRing);
    // Slot 0 holds the player and slot 1 Chief, 8 lies past the last slot, and -2 is neither a
    // slot nor the any-slot value.
    for (int32_t slot : {0, 1, 8, -2}) {
        EXPECT_FALSE(level->AddAIShip("Razor", 0, 50, slot)) << slot;
    }
    EXPECT_EQ(level->GetShip(1)->m_strName, "Chief 1");

    // Every pilot lent out: nothing is filled.
    std::vector<CAIPilot*> taken;
    while (CAIPilot* pPilot = level->AcquireAIPilot()) taken.push_back(pPilot);
    // Two pilots already fly Chief and Jazz, so the loop can take only the rest.
    EXPECT_EQ(taken.size(), LEVEL_AI_PILOTS - 2);
    // Slot 5 is free, so the refusal comes from the empty pool alone, and it must come before the
    // slot is marked as taken.
    EXPECT_FALSE(level->AddAIShip("Razor", 0, 50, 5));
    EXPECT_TRUE(level->m_ShipSlots[5].m_bFree);
    EXPECT_FALSE(level->m_SlotInfo[5].m_bOccupied);

    // A ship of no slot changes nothing; a slot ship gives its pilot back.
    CShip stranger;
    level->RemoveShip(stranger);
    EXPECT_FALSE(level->m_ShipSlots[1].m_bFree);
    level->RemoveShip(*level->GetShip(2));
    EXPECT_TRUE(level->m_ShipSlots[2].m_bFree);
    // With the pool drained, this add can succeed only with the pilot that Jazz's ship just gave
    // back. It lands in slot 2, the lowest free one.
    EXPECT_TRUE(level->AddAIShip("Razor", 0, 50, LEVEL_ANY_SLOT));
    EXPECT_EQ(level->GetShip(2)->m_strName, "Razor 2");
}

TEST_F(MatchTest, APilotGoesBackToTheLevelThatLentIt) {
    Opponents({"Chief"});
    auto lender = Started(kRing);
    // Both levels lend their first pilot, so a release that reached the wrong pool would show in
    // the other level.
    auto other = Started(kRing);
    CPilot* pPilot = lender->GetShip(1)->m_pPilot;
    ASSERT_EQ(pPilot, &lender->m_AIPilots[0].m_Pilot);
    EXPECT_FALSE(lender->m_AIPilots[0].m_bFree);
    EXPECT_EQ(pPilot->m_u8Kind, PILOT_KIND_AI);
    EXPECT_EQ(pPilot->GetSteerX(), 0.5f);
    // The call goes through the base pointer and names no level; the pilot itself has to find the
    // pool it came from.
    pPilot->Release();
    EXPECT_TRUE(lender->m_AIPilots[0].m_bFree);
    EXPECT_FALSE(other->m_AIPilots[0].m_bFree);
    // A pool pilot is only ever bound to a ship.
    EXPECT_FATAL(pPilot->Init(), "CAIPilot::Init - Use the one that takes a ship.");
}

TEST_F(MatchTest, UnloadPutsTheMaterialsBackAndTheLevelStartsAgain) {
    g_GameSettings.m_s32GameMode = 1;
    auto level = Started(kRing + std::string(" Level_Object Rock Pos 0 0 30"));
    // The mesh is reached before Unload because the slot is empty afterwards; the mesh itself
    // stays loaded.
    CDisplayMesh& mesh = *level->GetShip(0)->m_pMesh;
    const plat::Material loaded = mesh.m_LoadedMaterials[0];
    mesh.m_pD3DMaterials[0].diffuse = {1, 0, 0, 1};  // as a team colour draw leaves it

    level->Unload();
    // Green is compared because the red written above set it to 0.
    EXPECT_EQ(mesh.m_pD3DMaterials[0].diffuse.g, loaded.diffuse.g);
    EXPECT_EQ(level->m_strName, "Test");
    // Unload takes the match away but keeps what Init read, which is why Start works again without
    // another Init.
    EXPECT_TRUE(level->m_bCreated);
    EXPECT_FALSE(level->m_bReady);
    EXPECT_TRUE(level->m_ShipSlots[0].m_bFree);
    EXPECT_TRUE(Objects(*level).empty());

    level->Start();
    // One rock, not two: a restart places the script's objects afresh.
    EXPECT_EQ(Objects(*level).size(), 1u);
    EXPECT_FALSE(level->m_ShipSlots[0].m_bFree);
}

// The dust follows the player's ship, which lives in the level: a level
// updated after another one went must not run the dust on the freed ship.
TEST_F(MatchTest, TheDustLetsGoOfTheShipWhenItsLevelGoes) {
    auto first = Started(kRing);
    const CShip& player = *first->GetShip(0);
    // The dust holds a pointer to a field inside the ship, so it must be cleared before that
    // memory goes, by Unload as well as by the destructor.
    EXPECT_EQ(g_SpaceDust.m_pCurrentSpeed, &player.m_fCurSpeed);
    EXPECT_TRUE(g_SpaceDust.m_bReady);
    first->Unload();
    EXPECT_FALSE(g_SpaceDust.m_bReady);
    first->Start();
    EXPECT_TRUE(g_SpaceDust.m_bReady);
    first.reset();
    EXPECT_FALSE(g_SpaceDust.m_bReady);
    EXPECT_EQ(g_SpaceDust.m_pCurrentSpeed, nullptr);
    EXPECT_EQ(g_SpaceDust.m_Effect.GetOwnerMatrix(), nullptr);

    // This level is made but not started, so no new ship has been tied to the dust when Update
    // runs.
    auto second = MakeLevel(kRing);
    m_Clock.Advance(16);
    second->Update();
}

TEST_F(MatchTest, AMissingShipIsFatal) {
    g_GameSettings.m_strPlayerShip = "Nobody";
    // The missing name does not trouble Init; it is looked up at Start, so that call alone stands
    // inside the fatal check.
    auto level = MakeLevel(kRing);
    EXPECT_FATAL(level->Start(), "Unable to find asset \"Nobody\" of type <class CShip>");
}

}  // namespace
