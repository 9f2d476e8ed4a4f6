// The sounds of a match's very first update are heard from the player's
// camera: on "End of Space" the well swallows debris near its centre at
// once, and those explosions must sound as far off as the well is from the
// player, not as near as a stale view (none yet, or the last match's) makes
// them.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Emcee.h"
#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Core/Random.h"
#include "Display/ChaseCamera.h"
#include "Platform/AudioNull.h"
#include "Platform/Math.h"
#include "Ships/Ship.h"
#include "Sound/SoundSystem.h"
#include "Support/EndOfSpaceMatch.h"
#include "Support/ShippedGameFixture.h"
#include "World/Level.h"

namespace {

class MatchStartSoundTest : public ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        m_SavedCamera = g_ChaseCamera;
        m_SavedSettings = g_GameSettings;
        m_pDevice = dynamic_cast<plat::NullAudioDevice*>(g_Sound.GetDS());
    }
    void TearDown() override {
        // The match's level goes before the game does, as a match's end
        // takes it.
        if (g_Game.m_pLevel) g_Game.m_pLevel->Unload();
        g_Game.m_pLevel = nullptr;
        g_ChaseCamera = m_SavedCamera;
        g_GameSettings = m_SavedSettings;
        ShippedGameTest::TearDown();
        // The shipped game's announcer lines outlive its shutdown; the next
        // game in this process reads its own.
        g_Emcee.m_bCreated = g_Emcee.m_bReady = 0;
    }

    // The positions given to voices while the level started, as the calls
    // recorded them.
    std::vector<plat::Vec3> StartPositions() const {
        std::vector<plat::Vec3> positions;
        for (const std::string& call : m_pDevice->Calls()) {
            int id = 0;
            plat::Vec3 p{};
            if (std::sscanf(call.c_str(), "SetPosition %d %f %f %f", &id, &p.x, &p.y, &p.z) == 4) positions.push_back(p);
        }
        return positions;
    }

    CChaseCamera m_SavedCamera;
    GameSettings m_SavedSettings;
    plat::NullAudioDevice* m_pDevice = nullptr;
};

TEST_F(MatchStartSoundTest, TheFirstUpdatesSoundsArePlacedAgainstThePlayersCamera) {
    ASSERT_NE(m_pDevice, nullptr);
    struct StaleView {
        const char* name;
        plat::Matrix view;
    };
    // No match yet leaves the identity; a match before leaves its camera,
    // here one far out on the other side of the arena.
    const StaleView stale[] = {
        {"no match before", plat::MatrixIdentity()},
        {"a match before", plat::MatrixLookAtLH({0, 300, -600}, {0, 0, 0}, {0, 1, 0})},
    };
    for (const StaleView& before : stale) {
        SCOPED_TRACE(before.name);
        g_RandomTable.Fill(12345);
        SeedRandom(12345);
        SetUpEndOfSpaceMatch(1000);
        g_ChaseCamera = CChaseCamera();
        g_ChaseCamera.m_ViewMatrix = before.view;
        m_pDevice->ClearCalls();
        g_Game.StartLevel();
        const std::vector<plat::Vec3> positions = StartPositions();
        const CShip& ship = *g_Game.GetPlayerShip();
        // The camera stands behind the player's ship, which the first
        // update left where it started.
        const plat::Vec3 ahead{ship.m_WorldMatrix.m[2][0], ship.m_WorldMatrix.m[2][1], ship.m_WorldMatrix.m[2][2]};
        const plat::Vec3 eye = g_ChaseCamera.m_VecEye;
        // The camera stands back by at least its distance (more for a big ship).
        const plat::Vec3 back = eye - ship.m_VecPosition;
        const float fBack = back.x * ahead.x + back.y * ahead.y + back.z * ahead.z;
        EXPECT_GE(fBack, g_ChaseCamera.m_fDistance - 0.01f);
        EXPECT_NEAR(plat::Vec3Length(eye - (ship.m_VecPosition + ahead * fBack)), 0.0f, 1.0f);
        const float fWellDistance = plat::Vec3Length(eye);
        ASSERT_GT(fWellDistance, 500.0f);
        // The well swallows debris in the first update.
        ASSERT_FALSE(positions.empty());
        for (const plat::Vec3& p : positions) EXPECT_NEAR(plat::Vec3Length(p), fWellDistance, 60.0f);
    }
}

}  // namespace
