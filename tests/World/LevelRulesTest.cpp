/*
 * Plays short matches on a level built from a small script and reads back how they are decided,
 * how ships die and return, how projectiles are reused and what is drawn. A test puts
 * g_GameSettings and the opponents in place before Started, then steps m_Clock and calls Update,
 * because delays and time limits run on that clock. Results are read from the slots, the ships and
 * the scores. Script lengths are divided by 12 when read, so a spawn point at 360 lies at 30
 * units. The render test reads the calls recorded by the null graphics device instead.
 */
#include <array>
#include <map>

#include "Display/ChaseCamera.h"
#include "Display/RenderStates.h"
#include "Platform/NullGraphics.h"
#include "Ships/ScriptedPilot.h"
#include "Ships/Weapon.h"
#include "World/MatchFixture.h"

namespace {

// Spawn points side by side 30 units ahead of a camera at z = -10.
const char* kRow =
    "SpawnPoint 0 -84 0 360 SpawnPoint 1 -60 0 360 SpawnPoint 2 -36 0 360 SpawnPoint 3 -12 0 360 "
    "SpawnPoint 4 12 0 360 SpawnPoint 5 36 0 360 SpawnPoint 6 60 0 360 SpawnPoint 7 84 0 360";

class LevelRulesTest : public MatchTest {
protected:
    // Kills a slot's ship; the next update finds it removed.
    static void Kill(CLevel& level, uint32_t u32Slot) { level.GetShip(u32Slot)->AdjustHull(-1000.0f); }
};

// Each row starts a new level, writes its kills and deaths straight into the ships and slots, and
// lets a single update decide the match.
TEST_F(LevelRulesTest, EachModeDecidesByItsOwnRule) {
    struct Case {
        const char* name;
        int32_t mode;
        // With 2 lives the second death leaves a slot in play and the third puts it out. The
        // player being out ends the campaign although slot 2 of the same team has not died; the
        // other side loses once slots 1, 3 and 4 are all out.
        int32_t lives;
        // Measured against the score, not the number of kills: a kill is worth 2, so 5 kills reach
        // a limit of 10. Zero or a negative value means no limit.
        int32_t killLimit;
        int32_t roundLength;
        std::array<int32_t, 5> kills;   // slots 0 to 4
        std::array<int32_t, 5> deaths;  // counted by the level
        bool decided;
        // A team number in modes 0 and 1, a slot number in mode 2, and LEVEL_NO_WINNER while the
        // match is undecided.
        uint8_t winner;
    };
    // Teams: the player and slot 2 on team 0, slots 1, 3 and 4 on team 1.
    const Case cases[] = {
        {"campaign, player on the third death", 0, 2, 0, 0, {}, {3, 0, 0, 0, 0}, true, 1},
        {"campaign, player on the second death", 0, 2, 0, 0, {}, {2, 0, 0, 0, 0}, false, LEVEL_NO_WINNER},
        {"campaign, team 1 all out", 0, 2, 0, 0, {}, {0, 3, 0, 3, 3}, true, 0},
        {"team, both reach the limit", 1, 0, 10, 0, {5, 0, 5, 5, 0}, {}, true, 0},
        {"team, one reaches it", 1, 0, 10, 0, {0, 5, 0, 0, 0}, {}, true, 1},
        {"team, no limit", 1, 0, 0, 0, {9, 9, 9, 9, 9}, {}, false, LEVEL_NO_WINNER},
        {"free, time out: last positive slot", 2, 0, 100, 1000, {0, 3, 0, 0, 1}, {}, true, 4},
        {"free, limit: last slot to reach it", 2, 0, 10, 0, {5, 0, 6, 0, 0}, {}, true, 2},
        {"free, negative limit", 2, 0, -1, 0, {5, 0, 0, 0, 0}, {}, false, LEVEL_NO_WINNER},
        {"free, negative round length", 2, 0, 0, -5, {1, 0, 0, 0, 0}, {}, false, LEVEL_NO_WINNER},
        {"no rules in mode 3", 3, 0, 1, 1, {5, 0, 0, 0, 0}, {}, false, LEVEL_NO_WINNER},
    };
    for (const Case& c : cases) {
        g_GameSettings.m_s32GameMode = c.mode;
        g_GameSettings.m_s32RespawnLimit = c.lives;
        g_GameSettings.m_s32KillLimit = c.killLimit;
        g_GameSettings.m_s32RoundLength = c.roundLength;
        g_GameSettings.m_u8Team = {0, 1, 0, 1, 1};
        Opponents({"Chief", "Jazz", "Laura", "Razor"});
        auto level = Started(kRow);
        for (uint32_t g = 0; g < 5; ++g) {
            level->GetShip(g)->m_s32Kills = c.kills[g];
            level->m_SlotInfo[g].m_s32Deaths = c.deaths[g];
        }
        // Two seconds are past the round length of 1000 in the time-out row. In the rows with 0 or
        // -5 the same wait shows that such a length ends nothing.
        m_Clock.Advance(2000);
        level->Update();
        EXPECT_EQ(level->m_bDecided != 0, c.decided) << c.name;
        EXPECT_EQ(level->m_u8Winner, c.winner) << c.name;
    }
}

TEST_F(LevelRulesTest, OutsideTheArenaTheHullWearsFasterEveryFrameAfterTwoSeconds) {
    struct Case {
        const char* radius;
        bool bounded;
    };
    // A radius of 1200 is 100 units, which leaves the ship 50 outside. A radius of 0 means no
    // boundary, so the same spawn point costs no hull there.
    for (const Case& c : {Case{"radius 1200", true}, Case{"radius 0", false}}) {
        auto level = Started(c.radius + std::string(" SpawnPoint 0 0 0 1800"));  // 150 units out
        CShip& ship = *level->GetShip(0);
        level->Update();
        // The update before this starts the time outside. At 2500 ms the ship is 500 ms past the
        // two seconds, and one frame costs 0.025.
        m_Clock.Advance(2500);
        level->Update();
        const float fFirst = 100.0f - ship.m_fHull;
        m_Clock.Advance(100);
        level->Update();
        // Takes off the first loss so that only the second frame's remains. At 600 ms past the two
        // seconds it is 0.03; both figures fit 0.00005 for each millisecond over.
        const float fSecond = 100.0f - fFirst - ship.m_fHull;
        EXPECT_EQ(level->m_SlotInfo[0].m_bOutOfBounds != 0, c.bounded) << c.radius;
        if (!c.bounded) {
            EXPECT_EQ(ship.m_fHull, 100.0f);
            continue;
        }
        EXPECT_NEAR(fFirst, 0.025f, 1e-4f);
        EXPECT_NEAR(fSecond, 0.03f, 1e-4f);

        // A ship that died outside starts its next life without the flag.
        g_GameSettings.m_s32RespawnTime = 0;
        // With no respawn delay a single update both notices the death and revives the ship, so
        // the flag is read before another frame can change it.
        Kill(*level, 0);
        level->Update();
        EXPECT_TRUE(ship.IsActive());
        EXPECT_FALSE(level->m_SlotInfo[0].m_bOutOfBounds);
    }
}

TEST_F(LevelRulesTest, ADeathCountsOnceAndTheShipComesBackAfterTheDelayAtTheNextSpawnPoint) {
    g_GameSettings.m_s32RespawnTime = 3000;
    Opponents({"Chief"});
    auto level = Started(kRow);
    // The clock is at its start: a death now must not read as alive.
    Kill(*level, 1);
    level->Update();
    // Zero marks a living slot, as the check after the respawn shows, so a death at clock 0 is
    // stored as 1.
    EXPECT_EQ(level->m_SlotInfo[1].m_u32DeathTime, 1u);
    m_Clock.Advance(100);
    level->Update();
    EXPECT_EQ(level->m_SlotInfo[1].m_s32Deaths, 1);

    // This makes 2900 ms since the death, just short of the delay of 3000; the further 200 below
    // take it past.
    m_Clock.Advance(2800);
    level->Update();
    EXPECT_FALSE(level->GetShip(1)->IsActive());
    m_Clock.Advance(200);
    level->Update();
    CShip& ship = *level->GetShip(1);
    ASSERT_TRUE(ship.IsActive());
    EXPECT_EQ(level->m_SlotInfo[1].m_u32DeathTime, 0u);
    // Where the ring stands at the start is not assumed: the point is found by position, which
    // works because the eight points of the row all differ. The successor is then taken modulo
    // LEVEL_SPAWN_POINTS, so the last point leads back to the first.
    size_t uPoint = 0;
    while (uPoint < LEVEL_SPAWN_POINTS && !(level->m_VecSpawnPoints[uPoint] == ship.m_VecPosition)) ++uPoint;
    ASSERT_LT(uPoint, LEVEL_SPAWN_POINTS);

    // The next respawn takes the next point of the ring.
    g_GameSettings.m_s32RespawnTime = -50;  // no wait at all
    Kill(*level, 1);
    level->Update();
    level->Update();
    EXPECT_EQ(ship.m_VecPosition, level->m_VecSpawnPoints[(uPoint + 1) % LEVEL_SPAWN_POINTS]);
    EXPECT_EQ(level->m_SlotInfo[1].m_s32Deaths, 2);

    // A decided match brings no one back.
    level->m_bDecided = 1;
    // The negative respawn time is still set, so a missing respawn can only come from the decision
    // and not from a delay.
    Kill(*level, 1);
    m_Clock.Advance(5000);
    level->Update();
    level->Update();
    EXPECT_FALSE(ship.IsActive());
}

TEST_F(LevelRulesTest, RenderRunsItsPassesInOrderAndDrawsShipsFromSlotSevenDown) {
    ASSERT_TRUE(CreateStateBlocks());
    // Seven opponents and the player fill all the slots, which the count of ship draws below
    // relies on.
    Opponents({"Chief", "Jessica", "Jazz", "Laura", "Maelcum", "Miranda", "Razor"});
    auto level = Started(kRow);
    level->Update();
    for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) level->GetShip(g)->m_bNearFade = 0;
    auto& device = static_cast<plat::NullGraphicsDevice&>(*g_Display.GetD3DDevice());
    device.SetTransform(plat::TransformType::Projection, plat::MatrixPerspectiveFovLH(1.5f, 1.0f, 1.0f, 1000.0f));
    // The view shifts the world by 10, putting the row at a depth of 40. With a field of view of
    // 1.5 radians about 37 units are visible to either side there, so the outermost ships at 7 are
    // well inside.
    g_ChaseCamera.m_ViewMatrix = plat::MatrixTranslation(0, 0, 10);
    device.StartRecording();
    level->Render();

    const std::map<uint32_t, std::string> blocks = {
        {g_u32StateBlockObject3D_Pixel, "Object3D"},   {g_u32StateBlockEffectSprite_Pixel, "EffectSprite"},
        {g_u32StateBlockParticle_Pixel, "Particle"},   {g_u32StateBlockEffectMesh_Pixel, "EffectMesh"},
        {g_u32StateBlockSunFlare_Pixel, "SunFlare"},   {g_u32StateBlockShield_Pixel, "Shield"},
        {g_u32StateBlockSkyBox_Pixel, "SkyBox"},
    };
    std::vector<std::string> applied;
    for (const plat::NullCall& call : device.CallsOf(plat::NullCallKind::ApplyStateBlock)) {
        // Blocks that are not in the table, such as the vertex ones, are dropped, so the expected
        // list shows the order of the passes alone.
        if (auto it = blocks.find(call.a); it != blocks.end()) applied.push_back(it->second);
    }
    // No sky box: neither its block nor the flare sources' first SunFlare.
    EXPECT_EQ(applied, (std::vector<std::string>{"Object3D", "EffectSprite", "Particle", "EffectMesh", "SunFlare",
                                                 "Shield"}));

    std::vector<float> shipX;
    for (const plat::NullCall& call : device.CallsOf(plat::NullCallKind::Draw)) {
        // Ship draws are picked out by the state block in force, and the x position is read from
        // the translation row of the world matrix.
        if (call.stateBlock == g_u32StateBlockObject3D_Vertex) shipX.push_back(call.world.m[3][0]);
    }
    ASSERT_EQ(shipX.size(), LEVEL_SHIP_SLOTS);
    for (uint32_t i = 0; i < LEVEL_SHIP_SLOTS; ++i) {
        EXPECT_FLOAT_EQ(shipX[i], level->GetShip(7 - i)->m_VecPosition.x) << i;
    }
}

TEST_F(LevelRulesTest, ProjectilesComeFromThePoolAndTheStoreGrowsWithoutMovingOne) {
    auto level = Started(kRow);
    CProjectile tmpl;
    tmpl.m_fSpeed = 7.0f;
    std::vector<CProjectile*> taken;
    // Five requests more than LEVEL_PROJECTILE_STORE force the store to grow while earlier
    // pointers are still held.
    for (size_t i = 0; i < LEVEL_PROJECTILE_STORE + 5; ++i) taken.push_back(level->GetFreeProjectile(tmpl));
    EXPECT_EQ(level->m_ProjectileStore.size(), LEVEL_PROJECTILE_STORE + 5);
    // Read through the first pointers after the growth: a moved store fails
    // here (and under the address sanitizer).
    for (CProjectile* pProjectile : taken) EXPECT_EQ(pProjectile->m_fSpeed, 7.0f);
    EXPECT_EQ(level->m_LiveProjectiles.front(), taken.back());

    // A finished projectile goes to the front of the pool and is reused first.
    taken[3]->m_bFinished = 1;
    level->Update();
    EXPECT_EQ(level->m_ProjectilePool.front(), taken[3]);
    EXPECT_EQ(level->GetFreeProjectile(tmpl), taken[3]);
}

TEST_F(LevelRulesTest, AShotShipDiesRespawnsAndTheScoresFollow) {
    Load<CProjectile>("Projectile Bolt Asset_Type Level NumStages 1 ProjectileType DIRECTFIRE Stage 0 "
                      "HullDamage 500 ShieldDamage 500 TopSpeed 1200 Range 12000");
    Load<CWeapon>("Weapon Laser Asset_Type Level Projectile Bolt RepeatDelay 100 EnergyUse 1");
    Load<CShip>("Ship Gunner Asset_Type Level Mesh Cube HullMax 100 Shield TestShield ShieldMax 50 "
                "WeaponEnergyMax 100 WeaponCharge 10 Weapon 0 Laser");
    g_GameSettings.m_strPlayerShip = "Gunner";
    g_GameSettings.m_s32RespawnTime = 500;
    g_GameSettings.m_s32KillLimit = 10;
    Opponents({"Chief"});
    // The target 20 units ahead of the player, who flies towards -z.
    auto level = Started("SpawnPoint 0 0 0 0 SpawnPoint 1 0 0 -240");
    ScriptedPilot pilot;
    pilot.Hold(GAME_ACTION_FIRE);
    CShip& gunner = *level->GetShip(0);
    CShip& target = *level->GetShip(1);
    gunner.m_pPilot = &pilot;
    gunner.m_u32WeaponGroups = 1;

    int frames = 0;
    // Stops at the first frame that finds the target dead; running on would let it respawn after
    // 500 ms and hide the hit. The cap of 100 frames keeps a miss from looping forever.
    for (; frames < 100 && target.IsActive(); ++frames) {
        m_Clock.Advance(100);
        level->Update();
    }
    ASSERT_FALSE(target.IsActive()) << "not hit in " << frames << " frames";
    // Firing has to stop here, or the target could be shot again during the wait and its death
    // count would pass 1.
    pilot.Clear();
    // One kill gives the shooter 2 and one death costs the victim 1. A score of 2 is under the
    // limit of 10, so the match stays open.
    EXPECT_EQ(level->GetScore(0), 2);
    EXPECT_EQ(level->GetScore(1), -1);
    EXPECT_FALSE(level->m_bDecided);
    // Ten frames of 100 ms are a full second, twice the respawn delay.
    for (int i = 0; i < 10; ++i) {
        m_Clock.Advance(100);
        level->Update();
    }
    EXPECT_TRUE(target.IsActive());
    EXPECT_EQ(level->m_SlotInfo[1].m_s32Deaths, 1);
}

}  // namespace
