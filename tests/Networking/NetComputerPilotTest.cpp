// A LAN client hands its ship to a computer pilot (the console's SET
// AIINPUT) where it has stopped beyond the arena's edge: the host's copy of
// the ship, which flies only by what the client sends, comes back in alive.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Core/Log.h"
#include "NetShippedGameFixture.h"
#include "Networking/NetHandlerParts.h"
#include "PlayerKeys.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"
#include "World/Level.h"

namespace {

constexpr plat::Vec3 kUp{0, 1, 0};

// Just beyond the arena's edge, nose and way pointing further out, the
// throttle shut and the ship stopped: where a player might leave it.
void StopBeyondTheEdge(CShip& ship, float fRadius) {
    const plat::Vec3 out{0.6f, 0.0f, -0.8f};
    const plat::Vec3 at = out * (fRadius * 1.02f);
    ship.SetPosition(&at);
    const plat::Vec3 back = out * -1.0f;
    ship.SetDirection(&back, &kUp);
    ship.UpdateMatrix();
    ship.m_fCurSpeed = ship.m_fThrottle = 0.0f;
    ship.m_Physics.m_VecVelocity = ship.m_VecEngineVelocity = {0.0f, 0.0f, 0.0f};
}

// What the host asks of the client's copy of the game, one byte each (a
// key's scan code follows its down or up); the client answers every one
// with whether it plays yet: it has entered the map and has its player id.
constexpr char kFrame = 'f';
constexpr char kStop = 'p';
constexpr char kKeyDown = 'd';
constexpr char kKeyUp = 'u';
constexpr char kQuit = 'q';
constexpr char kPlaying = 'r';
constexpr char kJoining = 'w';

// Two copies of the shipped game on the real protocol over loopback, each
// in a process of its own and on its own fake clock: this process hosts,
// a fork of it joins. They take their 16 ms frames in turn, the host
// telling the client when, so that neither clock runs ahead of the other
// and what one sends in a frame has arrived by the other's next.
class NetComputerPilotTest : public NetShippedGameTest {
protected:
    void TearDown() override {
        if (m_Client > 0) {
            ::kill(m_Client, SIGKILL);
            ::waitpid(m_Client, nullptr, 0);
        }
        NetShippedGameTest::TearDown();
    }

    // Forks the client, hosts, and plays until the client has its ship.
    void HostAForkedClient() {
        int toClient[2], fromClient[2];
        ASSERT_EQ(::pipe(toClient), 0);
        ASSERT_EQ(::pipe(fromClient), 0);
        m_Client = ::fork();
        ASSERT_GE(m_Client, 0);
        if (m_Client == 0) {
            ::close(toClient[1]);
            ::close(fromClient[0]);
            PlayTheClient(toClient[0], fromClient[1]);
        }
        ::close(toClient[0]);
        ::close(fromClient[1]);
        m_ToClient = toClient[1];
        m_FromClient = fromClient[0];
        m_Fds.push_back(m_ToClient);
        m_Fds.push_back(m_FromClient);

        const uint16_t u16Port = Host(5, "Host", 0);
        ASSERT_EQ(::write(m_ToClient, &u16Port, sizeof u16Port), static_cast<ssize_t>(sizeof u16Port));
        // The client waits in its join for the host's first message, sent
        // by the host's frame that takes the connection. Until it is back
        // the host runs no further frame, which would move its clock on
        // towards dropping a silent client.
        const NetHostSlot& slot = g_Game.m_NetSocket.m_Slots[1];
        for (int i = 0; i < 100000 && !slot.m_bConnected; ++i) Frame(16);
        ASSERT_TRUE(slot.m_bConnected) << "the client's connection never came";
        ASSERT_EQ(ReadClient(), kJoining);
        char status = kJoining;
        for (int i = 0; i < 500 && status != kPlaying; ++i) status = BothFrames();
        ASSERT_EQ(status, kPlaying) << "the client never entered the map";
        ASSERT_NE(PlayerOfHost(g_Game, 1), NET_NO_ID);
    }

    // The client's frame, then the host's.
    char BothFrames() {
        const char status = Tell(kFrame);
        Frame(16);
        return status;
    }
    char Tell(char command) {
        EXPECT_EQ(::write(m_ToClient, &command, 1), 1);
        return ReadClient();
    }
    void SetClientKey(uint8_t u8Scan, bool bDown) {
        const char message[2] = {bDown ? kKeyDown : kKeyUp, static_cast<char>(u8Scan)};
        EXPECT_EQ(::write(m_ToClient, message, 2), 2);
        ReadClient();
    }
    char ReadClient() {
        char reply = 0;
        EXPECT_EQ(::read(m_FromClient, &reply, 1), 1) << "the client's copy of the game has ended";
        return reply;
    }

    // The forked copy: it joins on the port the host names, then does what
    // it is told until told to quit. It never returns into the test.
    [[noreturn]] void PlayTheClient(int in, int out) {
        g_Log.Release();
        g_Log.Open("client-log.txt");
        uint16_t u16Port = 0;
        if (::read(in, &u16Port, sizeof u16Port) != static_cast<ssize_t>(sizeof u16Port)) ::_exit(2);
        UsePort(u16Port);
        g_GameSettings.m_s32GameMode = 6;
        g_GameSettings.m_strServerAddress = "127.0.0.1";
        g_GameSettings.m_strPlayerName = "Client";
        g_GameSettings.m_strPlayerShip = "Beth";
        g_Game.StartGame();
        if (g_Game.m_pStateFunction != &CGame::ClientState) ::_exit(3);
        for (char command = 0, scan = 0;;) {
            const bool bPlaying = g_Game.m_bClientReady && g_Game.m_NetSocket.m_u8PlayerId < NET_PLAYER_SLOTS;
            const char status = bPlaying ? kPlaying : kJoining;
            if (::write(out, &status, 1) != 1 || ::read(in, &command, 1) != 1) ::_exit(4);
            switch (command) {
                case kFrame:
                    m_Clock.Advance(16);
                    g_Game.RunFrame();
                    break;
                case kStop:
                    StopBeyondTheEdge(*LevelGetShip(0), g_Game.m_pLevel->m_fRadius);
                    break;
                case kKeyDown:
                case kKeyUp:
                    if (::read(in, &scan, 1) != 1) ::_exit(4);
                    PlayerKeys::SetOwnKey(static_cast<uint8_t>(scan), command == kKeyDown);
                    break;
                default:
                    ::_exit(command == kQuit ? 0 : 5);
            }
        }
    }

    // The client's exit code once it quit.
    int QuitClient() {
        const char command = kQuit;
        EXPECT_EQ(::write(m_ToClient, &command, 1), 1);
        int status = 0;
        ::waitpid(m_Client, &status, 0);
        m_Client = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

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

        void Watch() {
            bLost = bLost || !pCopy->IsActive();
            const float r = plat::Vec3Length(pCopy->m_VecPosition);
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
            BothFrames();
            if (m_Flight.pCopy) m_Flight.Watch();
        }
    }

    pid_t m_Client = -1;
    int m_ToClient = -1;
    int m_FromClient = -1;
    Flight m_Flight;
    // The client's player, at the keyboard of the forked copy.
    PlayerKeys m_ClientKeys{[this] { Frames(1); }, 6, [this](uint8_t u8Scan, bool bDown) { SetClientKey(u8Scan, bDown); }};
};

// The client's player stops the ship beyond the edge, nose out, and
// presses Enter on SET AIINPUT; the console stays open, as Enter leaves it,
// or is closed again. The host's copy turns back and opens the throttle,
// and is inside again before the drain beyond the edge has come to much.
TEST_F(NetComputerPilotTest, AClientsComputerPilotBringsTheHostsCopyBackFromBeyondTheEdge) {
    HostAForkedClient();
    if (HasFatalFailure()) return;
    Frames(30);
    CShip& copy = *LevelGetShip(PlayerOfHost(g_Game, 1));
    for (const bool bConsoleLeftOpen : {true, false}) {
        SCOPED_TRACE(bConsoleLeftOpen ? "the console left open" : "the console closed");
        m_ClientKeys.ToggleConsole();
        m_ClientKeys.Type("set aiinput");
        Tell(kStop);
        StopBeyondTheEdge(copy, g_Game.m_pLevel->m_fRadius);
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
    EXPECT_EQ(QuitClient(), 0);
}

}  // namespace
