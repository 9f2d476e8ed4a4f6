// A LAN client draws the ships it is told of moving on smoothly at any
// frame rate, as close to where its host has them as before.
#include <cstdlib>
#include <string>

#include "NetShippedGameFixture.h"
#include "Support/LanTrack.h"

namespace {

class NetShipTrackTest : public NetShippedGameTest {
protected:
    // Three seeded fights of 30 s, their figures pooled: the fights scatter
    // with the moment each message is read.
    LanTrackFigures Fights(uint32_t u32FrameMs) {
        LanTrackFigures pooled;
        for (const char* seed : {"4242", "77", "2027"}) {
            setenv("QUORVEX_SEED", seed, 1);
            ShutDownGameAndSettings();
            EXPECT_EQ(CatchFatalError([] { ASSERT_TRUE(g_Game.Init()); }), kNoFatalError);
            pooled.Add(PlayLanTrack(m_Clock, u32FrameMs, 30 * 1000));
        }
        return pooled;
    }
};

// The 90th percentile of the drift these fights had when every snapshot
// put the ship where the host had it, by frame length; the pooled fights
// scatter by some hundredths from run to run.
struct ShipTrackCase {
    uint32_t u32FrameMs;
    float fSnappingDriftP90;
};

TEST_F(NetShipTrackTest, RemoteShipsGlideOntoTheHostsTrackAtAnyFrameLength) {
    for (const ShipTrackCase& c : {ShipTrackCase{2, 0.85f}, ShipTrackCase{16, 1.77f}, ShipTrackCase{33, 3.62f}}) {
        const uint32_t u32FrameMs = c.u32FrameMs;
        SCOPED_TRACE(std::to_string(u32FrameMs) + " ms frames");
        const LanTrackFigures figures = Fights(u32FrameMs);
        ASSERT_EQ(figures.strError, "");
        std::printf("%u ms: worst move %.2f x speed (%d frames above 1.5), drift median %.2f p90 %.2f max %.2f (%zu)\n",
                    u32FrameMs, figures.fWorstMoveShare, figures.fastFrames, figures.fDriftMedian, figures.fDriftP90,
                    figures.fDriftMax, figures.drifts.size());
        EXPECT_GT(figures.drifts.size(), 1000u);
        EXPECT_EQ(figures.fastFrames, 0) << "a remote ship snapped: " << figures.strWorstMove;
        EXPECT_LE(figures.fDriftP90, c.fSnappingDriftP90 * 1.05f) << "the client's ships strayed farther from the host's";
    }
}

}  // namespace
