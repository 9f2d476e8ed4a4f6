// A ship killed in a LAN match comes back on the client when and where the
// host brings it back: never alive with no hull, never at its wreck, and
// no jump once it is back.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "NetShippedGameFixture.h"
#include "Ships/DamageInfo.h"
#include "Support/ForkedLanMatch.h"

namespace {

float RespawnDistance(const plat::Vec3& a, const plat::Vec3& b) {
    const plat::Vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Half way to the arena's edge, as far from the nearest spawn point as
// such a point can be.
plat::Vec3 FarFromSpawnPoints(const CLevel& level) {
    plat::Vec3 best{};
    float fBest = -1.0f;
    for (int i = 0; i < 64; ++i) {
        const float a = static_cast<float>(i) * 0.0982f;
        const plat::Vec3 at = plat::Vec3{std::cos(a), 0.3f, std::sin(a)} * (level.m_fRadius * 0.5f);
        float fNearest = 1e30f;
        for (const plat::Vec3& spawn : level.m_VecSpawnPoints) fNearest = std::min(fNearest, RespawnDistance(at, spawn));
        if (fNearest > fBest) {
            fBest = fNearest;
            best = at;
        }
    }
    return best;
}

// The link's delay each way, in 16 ms frames, and its longer delay once
// the client's copy died, so the host's word on the ship's return comes
// well after the client's own clock would have brought it back.
constexpr uint32_t kLinkMs = 96;
constexpr int kLinkFrames = static_cast<int>(kLinkMs / 16);
constexpr uint32_t kSlowLinkMs = 400;
constexpr int kSlowLinkFrames = static_cast<int>(kSlowLinkMs / 16);

// How the host's copy of a ship dies.
enum class RespawnDeath { Shot, OutOfBounds };

class NetRespawnTest : public NetShippedGameTest {
protected:
    // The host's ship or the client's, killed on the host, the client's
    // clock and spawn ring standing apart from the host's; both copies
    // sampled every frame until the ship has flown 3 s of its next life on
    // the client.
    void KillAndWatch(RespawnDeath death, bool bClientsShip) {
        setenv("QUORVEX_SEED", "4242", 1);
        ShutDownGameAndSettings();
        ASSERT_EQ(CatchFatalError([] { ASSERT_TRUE(g_Game.Init()); }), kNoFatalError);
        ForkedLanMatch match(m_Clock, 16);
        ASSERT_EQ(match.Start({50}), "");
        // Each way takes some frames, so a copy that decides for itself is
        // told from one that waits for the host's word.
        match.SetLinks({kLinkMs, 0, 0.0});
        match.SetClientApart();
        for (int i = 0; i < 60; ++i) match.BothFrames();
        const uint8_t u8Victim = bClientsShip ? g_Game.m_NetSocket.m_Slots[1].m_u8ShipSlot : 0;
        CShip& victim = *g_Game.m_pLevel->GetShip(u8Victim);
        // Killed far from every spawn point, so its wreck and its next
        // life's start are told apart.
        const plat::Vec3 away = FarFromSpawnPoints(*g_Game.m_pLevel);
        victim.SetPosition(&away);
        victim.UpdateMatrix();
        if (death == RespawnDeath::Shot) {
            DamageInfo info;
            info.Clear();
            info.m_u8AttackerSlot = 1;
            info.m_fHullDamage = 1e6f;
            ASSERT_TRUE(victim.TakeDamage(info));
        } else {
            // Stopped far beyond the edge, the drain takes it in seconds;
            // the client's player stopped it there, so both copies are out
            // from the same moment and would drain it alike.
            const plat::Vec3 out = away * (g_Game.m_pLevel->m_fRadius * 1.5f / plat::Vec3Length(away));
            StandStill(victim, out);
            if (bClientsShip) match.StopClientShipAt(out);
        }
        std::vector<LanView> host, client;
        bool bDeadOnHost = false;
        bool bSlowLink = false;
        plat::Vec3 wreck{};
        int framesBack = -1;
        for (int i = 0; i < 20000 && framesBack < 3000 / 16 && !match.ClientLost(); ++i) {
            client.push_back(match.BothFrames());
            host.push_back(ViewOfThisCopy(false));
            const LanShipView& onHost = host.back().ships[u8Victim];
            if (!bSlowLink && bDeadOnHost && !client.back().ships[u8Victim].bAlive) {
                match.SetLinks({kSlowLinkMs, 0, 0.0});
                bSlowLink = true;
            }
            if (!bDeadOnHost && !onHost.bAlive) {
                bDeadOnHost = true;
                wreck = onHost.position;
            }
            if (framesBack >= 0 || (bDeadOnHost && onHost.bAlive && client.back().ships[u8Victim].bAlive &&
                                    !client[client.size() - 2].ships[u8Victim].bAlive))
                ++framesBack;
        }
        ASSERT_FALSE(match.ClientLost());
        ASSERT_TRUE(bDeadOnHost) << "the host's copy never died";
        ASSERT_GE(framesBack, 0) << "the ship never came back on the client";
        Judge(host, client, u8Victim, wreck);
    }

    static void Judge(const std::vector<LanView>& host, const std::vector<LanView>& client, uint8_t u8Victim,
                      const plat::Vec3& wreck) {
        int diedAt[2] = {-1, -1};
        int backAt[2] = {-1, -1};
        for (size_t k = 0; k < host.size(); ++k) {
            const LanShipView* copies[2] = {&host[k].ships[u8Victim], &client[k].ships[u8Victim]};
            for (int c = 0; c < 2; ++c) {
                const LanShipView& ship = *copies[c];
                const char* name = c == 0 ? "host" : "client";
                EXPECT_FALSE(ship.bAlive && ship.fHull <= 0.0f) << "alive with no hull on the " << name << " at frame " << k;
                if (!ship.bAlive && diedAt[c] < 0) diedAt[c] = static_cast<int>(k);
                if (diedAt[c] >= 0 && ship.bAlive && backAt[c] < 0) {
                    backAt[c] = static_cast<int>(k);
                    EXPECT_GT(RespawnDistance(ship.position, wreck), 100.0f) << "back at its wreck on the " << name;
                }
            }
        }
        ASSERT_GE(backAt[0], 0);
        ASSERT_GE(backAt[1], 0);
        // The client's copy dies and comes back when the host's word
        // arrives, a link's delay after the host, give or take a frame.
        EXPECT_GE(diedAt[1] - diedAt[0], kLinkFrames - 1)
            << "the client's copy died before the host's word could reach it: the client decided the death itself";
        EXPECT_LE(diedAt[1] - diedAt[0], kLinkFrames + 2) << "the client's copy died late";
        EXPECT_GE(backAt[1] - backAt[0], kSlowLinkFrames - 1)
            << "the client brought the ship back before the host's word could reach it: by its own clock";
        EXPECT_LE(backAt[1] - backAt[0], kSlowLinkFrames + 2) << "the client brought the ship back late";
        // Where the host brought it back, at most a step's flight on.
        const LanShipView& first = client[backAt[1]].ships[u8Victim];
        const LanShipView& hostBack = host[backAt[0]].ships[u8Victim];
        const float fStep = std::max(host[backAt[1]].ships[u8Victim].fSpeed, 1.0f) * 0.016f;
        EXPECT_LE(RespawnDistance(first.position, hostBack.position), 3.0f * fStep)
            << "the client brought it back elsewhere than the host's spawn point";
        for (size_t k = static_cast<size_t>(backAt[1]) + 1; k < client.size(); ++k) {
            const LanShipView& before = client[k - 1].ships[u8Victim];
            const LanShipView& now = client[k].ships[u8Victim];
            if (!before.bAlive || !now.bAlive) break;
            // Its flight, or the host's copy's way over the frame where that
            // is more.
            const float fHostWay = RespawnDistance(host[k].ships[u8Victim].drawn, host[k - 1].ships[u8Victim].drawn);
            const float fFlight = std::max(std::max(std::max(before.fSpeed, now.fSpeed), 1.0f) * 0.016f, fHostWay);
            ASSERT_LE(RespawnDistance(now.drawn, before.drawn), 1.5f * fFlight)
                << "the ship jumped on the client " << (k - backAt[1]) << " frames after it came back";
        }
    }
};

TEST_F(NetRespawnTest, AKilledShipComesBackOnTheClientWhenAndWhereTheHostBringsItBack) {
    struct Case {
        const char* name;
        RespawnDeath death;
        bool bClientsShip;
    };
    for (const Case& c : {Case{"the host's ship shot", RespawnDeath::Shot, false},
                          Case{"the client's ship shot", RespawnDeath::Shot, true},
                          Case{"the client's ship drained beyond the edge", RespawnDeath::OutOfBounds, true}}) {
        SCOPED_TRACE(c.name);
        KillAndWatch(c.death, c.bClientsShip);
    }
}

}  // namespace
