// A ship beyond the arena's edge loses hull on the host alone: a LAN
// client's copy shows the hull the host's snapshots carry and dies when
// the host's word of the death comes, also while that word stops for a
// hitch of the host's.
#include <sstream>
#include <string>

#include "NetShippedGameFixture.h"
#include "Support/ForkedLanMatch.h"

namespace {

// The host stops this long once the drain has taken half the hull: its
// clock and its drain stand still meanwhile, a client's clock goes on.
constexpr uint32_t kHostStallMs = 3000;
// After the host's copy died, its word reaches the client with the next
// snapshot.
constexpr int kDeathWordFrames = 2 * 200 / 16;

class NetEdgeDrainTest : public NetShippedGameTest {
protected:
    // The host's ship, or the client's stopped there by its player, stands
    // still far beyond the edge on both copies; both are sampled every
    // frame until the client's copy has died or the host's word of the
    // death is overdue. Empty, or the first fault seen.
    std::string DrainAndWatch(bool bClientsShip) {
        ForkedLanMatch match(m_Clock, 16);
        const std::string strStart = match.Start({});
        if (!strStart.empty()) return strStart;
        for (int i = 0; i < 60; ++i) match.BothFrames();
        const uint8_t u8Slot = bClientsShip ? match.ClientSlot(0) : 0;
        CShip& onHost = *g_Game.m_pLevel->GetShip(u8Slot);
        const plat::Vec3 out{0.0f, 0.0f, g_Game.m_pLevel->m_fRadius * 1.5f};
        StandStill(onHost, out);
        if (bClientsShip) match.StopClientShipAt(out);
        int stalledAt = -1, diedOnHostAt = -1;
        int k = 0;
        const auto when = [&] {
            std::ostringstream text;
            text << " at frame " << k;
            if (stalledAt >= 0) text << " (the host stopped for " << kHostStallMs << " ms at frame " << stalledAt << ")";
            if (diedOnHostAt >= 0) text << " (its copy died on the host at frame " << diedOnHostAt << ")";
            return text.str();
        };
        for (; k < 5000; ++k) {
            const LanShipView copy = match.BothFrames().ships[u8Slot];
            if (match.ClientLost()) return "the client's copy of the game ended";
            const LanShipView host = ViewOfThisCopy(false).ships[u8Slot];
            if (host.bAlive) {
                if (!copy.bAlive)
                    return "the client's copy died on the client only, with " + std::to_string(host.fHull) +
                           " hull on the host" + when();
                // Beyond the edge a hull only falls, so a snapshot's hull is
                // never below the host's now.
                if (copy.fHull < host.fHull)
                    return "the client's copy beyond the edge lost hull the host never took: " +
                           std::to_string(copy.fHull) + " on the client against " + std::to_string(host.fHull) +
                           " on the host" + when();
                if (stalledAt < 0 && host.fHull <= 0.5f * onHost.m_fHullMax) {
                    match.Stall(-1, kHostStallMs);
                    stalledAt = k;
                }
                continue;
            }
            if (diedOnHostAt < 0) diedOnHostAt = k;
            if (!copy.bAlive) return stalledAt < 0 ? "the host never stopped" + when() : "";
            if (k - diedOnHostAt > kDeathWordFrames)
                return "the client's copy stayed alive after the host's died" + when();
        }
        return "the host's copy never died beyond the edge";
    }
};

TEST_F(NetEdgeDrainTest, AClientsCopyBeyondTheEdgeLosesOnlyTheHullTheHostTakes) {
    for (const bool bClientsShip : {false, true}) {
        SCOPED_TRACE(bClientsShip ? "the client's ship" : "the host's ship");
        EXPECT_EQ(DrainAndWatch(bClientsShip), "");
        g_Game.EndGame();
    }
}

}  // namespace
