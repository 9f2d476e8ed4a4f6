#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Core/AssetStore.h"
#include "Core/Random.h"
#include "Support/EndOfSpaceMatch.h"
#include "Support/ShippedGameFixture.h"
#include "World/Level.h"

// The pair pass with the broad phase against the plain all-pairs loop, on
// the shipped "End of Space" with its debris field raised to 600 so the
// pass has about 750 collidables: one seeded match played twice, once each
// way, must give the same contacts, damage and deaths frame by frame. Each
// match is played in a child process forked from the one started game, so
// both start from the very same state and leave nothing behind.
namespace {

constexpr uint32_t kFrameMs = 16;
constexpr int kFrames = 1800;

class BroadPhaseMatchTest : public ShippedGameTest {
protected:
    void PrepareFolder(const std::filesystem::path& dir) override {
        ASSERT_TRUE(RaiseEndOfSpaceDebris(dir, 600));
    }

    // Each frame of the match as text: every collidable's place (which a
    // push or a bounce moves), every ship's hull, shield, kills and deaths,
    // and how many shots are still flying.
    struct Match {
        std::vector<std::string> frames;
        size_t collidables = 0;
        float damage = 0.0f;  // hull and shield lost, summed over the frames
        int32_t deaths = 0;
    };

    // The match played in a child process, its record read back.
    Match PlayApart(bool bBroadPhase) {
        const std::filesystem::path file = m_Dir.Path() / (bBroadPhase ? "broad.txt" : "plain.txt");
        const pid_t pid = fork();
        if (pid == 0) {
            const Match match = Play(bBroadPhase);
            std::ofstream out(file);
            out << match.collidables << ' ' << match.damage << ' ' << match.deaths << '\n';
            for (const std::string& frame : match.frames) out << frame << '\n';
            out.close();
            _exit(out ? 0 : 1);
        }
        int status = -1;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        Match match;
        std::ifstream in(file);
        std::string head;
        std::getline(in, head);
        std::istringstream(head) >> match.collidables >> match.damage >> match.deaths;
        for (std::string line; std::getline(in, line);) match.frames.push_back(line);
        return match;
    }

    Match Play(bool bBroadPhase) {
        g_RandomTable.Fill(33);
        SeedRandom(33);
        SetUpEndOfSpaceMatch(1000);
        CLevel* pLevel = nullptr;
        g_Assets.GetAsset(g_GameSettings.m_strLevel, pLevel);
        EXPECT_NE(pLevel, nullptr);
        if (pLevel == nullptr) return {};
        pLevel->m_bBroadPhase = bBroadPhase;
        g_Game.StartLevel();
        // The computer pilots fight it out; the player's ship flies on.
        Match match;
        std::array<float, LEVEL_SHIP_SLOTS> fLastLeft;
        fLastLeft.fill(INFINITY);
        for (int f = 0; f < kFrames; ++f) {
            m_Clock.Advance(kFrameMs);
            g_Game.UpdateFrameTime();
            pLevel->Update();
            std::ostringstream line;
            line << std::hexfloat;
            for (CCollidableObject* pObject : pLevel->m_Collidables) {
                const plat::Vec3* pAt = pObject->GetCollisionData();
                if (pAt) line << pAt->x << ' ' << pAt->y << ' ' << pAt->z << ';';
            }
            for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
                const CShip& ship = *pLevel->GetShip(g);
                line << '|' << ship.m_fHull << ' ' << ship.m_Shield.m_fEnergy << ' ' << ship.m_s32Kills << ' '
                     << ship.m_s32Deaths;
            }
            line << '|' << pLevel->m_LiveProjectiles.size();
            for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
                const CShip& ship = *pLevel->GetShip(g);
                const float fLeft = ship.m_fHull + ship.m_Shield.m_fEnergy;
                if (fLeft < fLastLeft[g] && std::isfinite(fLastLeft[g])) match.damage += fLastLeft[g] - fLeft;
                fLastLeft[g] = fLeft;
            }
            match.frames.push_back(line.str());
            match.collidables = std::max(match.collidables, pLevel->m_Collidables.size());
        }
        for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) match.deaths += pLevel->GetShip(g)->m_s32Deaths;
        pLevel->Unload();
        return match;
    }
};

TEST_F(BroadPhaseMatchTest, ASeededMatchHasTheSameContactsDamageAndDeathsWithAndWithoutTheBroadPhase) {
    const Match broad = PlayApart(true);
    const Match plain = PlayApart(false);
    ASSERT_EQ(broad.frames.size(), static_cast<size_t>(kFrames));
    ASSERT_EQ(plain.frames.size(), broad.frames.size());
    for (size_t f = 0; f < broad.frames.size(); ++f) ASSERT_EQ(broad.frames[f], plain.frames[f]) << "frame " << f;
    // The match really was a fight in a crowded field.
    EXPECT_GT(broad.collidables, 700u);
    EXPECT_GT(broad.damage, 0.0f);
    EXPECT_GT(broad.deaths, 0);
}

}  // namespace
