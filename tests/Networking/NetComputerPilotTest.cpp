// A LAN client hands its ship to a computer pilot (the console's SET
// AIINPUT) where it has stopped beyond the arena's edge: the host's copy of
// the ship, which flies only by what the client sends, comes back in alive.
#include <algorithm>
#include <string>

#include "NetShippedGameFixture.h"
#include "PlayerKeys.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"
#include "Support/ForkedLanMatch.h"
#include "World/Level.h"

namespace {

// Just beyond the arena's edge, nose and way pointing further out, the
// throttle shut and the ship stopped: where a player might leave it.
struct BeyondTheEdge {
    plat::Vec3 at;
    plat::Vec3 facing;
};
BeyondTheEdge JustBeyondTheEdge(float fRadius) {
    const plat::Vec3 out{0.6f, 0.0f, -0.8f};
    return {out * (fRadius * 1.02f), out * -1.0f};
}

// A host and a forked client of the shipped game, taking 16 ms frames in
// turn.
class NetComputerPilotTest : public NetShippedGameTest {
protected:
    // How the host's copy of the client's ship fared while it was watched:
    // every frame of both games goes through here.
    struct Flight {
        CShip* pCopy = nullptr;
        float fRadius = 0.0f;
        bool bLost = false;
        bool bTurnedIn = false;
        float fFarthest = 0.0f;
        float fTopThrottle = 0.0f;
        int framesOutside = 0;

        // Back inside, the ship is in the fight again: what befalls it
        // there is no more the edge's doing.
        bool bBackIn = false;

        void Watch() {
            if (bBackIn) return;
            bLost = bLost || !pCopy->IsActive();
            const float r = plat::Vec3Length(pCopy->m_VecPosition);
            bBackIn = r <= fRadius && framesOutside > 0 && !bLost;
            if (r <= fRadius || bLost) return;
            ++framesOutside;
            fFarthest = std::max(fFarthest, r);
            fTopThrottle = std::max(fTopThrottle, pCopy->m_fThrottle);
            // The nose is against the third row.
            bTurnedIn = bTurnedIn || plat::Vec3Dot(pCopy->GetDirection(), pCopy->m_VecPosition) > 0.0f;
        }
        std::string Text() const {
            return std::string(bTurnedIn ? "turned in" : "never turned in") + ", out as far as " +
                   std::to_string(fFarthest) + " of " + std::to_string(fRadius) + " at a throttle of at most " +
                   std::to_string(fTopThrottle) + " of " + std::to_string(pCopy->m_fTopSpeed);
        }
    };
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            m_Match.BothFrames();
            if (m_Flight.pCopy) m_Flight.Watch();
        }
    }

    ForkedLanMatch m_Match{m_Clock, 16};
    Flight m_Flight;
    // The client's player, at the keyboard of the forked copy.
    PlayerKeys m_ClientKeys{[this] { Frames(1); }, 6,
                            [this](uint8_t u8Scan, bool bDown) { m_Match.SetClientKey(u8Scan, bDown); }};
};

// The client's player stops the ship beyond the edge, nose out, and
// presses Enter on SET AIINPUT; the console stays open, as Enter leaves it,
// or is closed again. The host's copy turns back and opens the throttle,
// and is inside again before the drain beyond the edge has come to much.
TEST_F(NetComputerPilotTest, AClientsComputerPilotBringsTheHostsCopyBackFromBeyondTheEdge) {
    ASSERT_EQ(m_Match.Start({}), "");
    Frames(30);
    ASSERT_NE(LevelGetShip(m_Match.ClientSlot(0)), nullptr);
    CShip& copy = *LevelGetShip(m_Match.ClientSlot(0));
    for (const bool bConsoleLeftOpen : {true, false}) {
        SCOPED_TRACE(bConsoleLeftOpen ? "the console left open" : "the console closed");
        m_ClientKeys.ToggleConsole();
        m_ClientKeys.Type("set aiinput");
        const BeyondTheEdge stop = JustBeyondTheEdge(g_Game.m_pLevel->m_fRadius);
        m_Match.StopClientShipAt(stop.at, stop.facing);
        StandStill(copy, stop.at, stop.facing);
        m_Flight = Flight{&copy, g_Game.m_pLevel->m_fRadius};
        m_ClientKeys.Tap(SCAN_ENTER);
        if (!bConsoleLeftOpen) m_ClientKeys.ToggleConsole();
        Frames(25000 / 16);
        EXPECT_FALSE(m_Flight.bLost) << "the host's copy was lost beyond the edge: " << m_Flight.Text();
        EXPECT_LT(m_Flight.framesOutside, 6000 / 16) << "the host's copy stayed out: " << m_Flight.Text();
        EXPECT_LT(plat::Vec3Length(copy.m_VecPosition), m_Flight.fRadius) << m_Flight.Text();
        m_Flight = Flight{};
        if (!bConsoleLeftOpen) m_ClientKeys.ToggleConsole();
        m_ClientKeys.TypeLine("set playerinput");
        m_ClientKeys.ToggleConsole();
    }
    EXPECT_FALSE(m_Match.ClientLost()) << "the client's copy of the game has ended";
    EXPECT_EQ(m_Match.QuitClient(), 0);
}

}  // namespace
