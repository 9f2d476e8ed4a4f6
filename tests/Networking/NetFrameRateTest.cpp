// A host's computer pilots fight the same match whatever frame rate the
// host draws at, with a client sending its steering on its own rhythm.
#include <cstdlib>
#include <string>

#include "Core/Timer.h"
#include "Networking/NetShippedGameFixture.h"
#include "Support/FramePacedMatch.h"
#include "World/Level.h"

namespace {

// Where every ship of the fight ended and what it scored, to the last bit,
// and the deaths the level counted.
struct HostedFightEnd {
    std::string state;
    int deaths = 0;
};

class NetFrameRateTest : public NetShippedGameTest {
protected:
    // Sixty seconds of a seeded host with five computer pilots and one raw
    // client that steers every 33 ms of the host's clock, the host drawing
    // a frame every u32FrameMs; how the fight ended.
    HostedFightEnd HostedFight(uint32_t u32FrameMs) {
        setenv("QUORVEX_SEED", "4242", 1);
        ShutDownGameAndSettings();
        EXPECT_EQ(CatchFatalError([] { ASSERT_TRUE(g_Game.Init()); }), kNoFatalError);
        const uint16_t u16Port = FreePort();
        UsePort(u16Port);
        g_GameSettings.m_s32GameMode = 5;
        g_GameSettings.m_strPlayerName = "Host";
        g_GameSettings.m_strPlayerShip = "Beth";
        g_GameSettings.m_strLevel = NET_TEST_LEVEL;
        g_GameSettings.m_s32KillLimit = 0;
        g_GameSettings.m_s32RespawnTime = 3000;
        const int32_t skills[] = {30, 50, 50, 70, 90, 0, 0};
        for (size_t i = 0; i < 7; ++i) {
            g_GameSettings.m_strOpponentShips[i] = i < 5 ? "RANDOM" : "NONE";
            g_GameSettings.m_s32AISkill[i] = skills[i];
        }
        g_GameSettings.m_fStrengthCoefficient.fill(1.0f);
        g_Game.StartGame();
        if (g_Game.m_pStateFunction != &CGame::HostState || !g_Game.m_pLevel) {
            ADD_FAILURE() << "the host did not start";
            return {};
        }
        const int client = JoinAs(u16Port, 1, "Ann", 0);
        Inbox inbox(client);
        const uint32_t u32Start = g_Timer.GetElapsedMs();
        uint32_t u32NextSend = 0;
        for (uint32_t u32Played = 0; u32Played < 60 * 1000; u32Played += u32FrameMs) {
            m_Clock.Advance(u32FrameMs);
            // What the client sent by now has arrived when the frame reads
            // its socket: the client's steering, swung to and fro on its
            // own clock.
            while (g_Timer.GetElapsedMs() - u32Start >= u32NextSend) {
                const float fX = 0.5f + 0.4f * static_cast<float>((u32NextSend / 33) % 7) / 7.0f;
                Send(client, Cat({{NET_MSG_SHIP_INPUT, 0x11, 0xC0}, F(fX), F(0.5f)}));
                u32NextSend += 33;
            }
            g_Game.RunFrame();
            inbox.Take();
        }
        EXPECT_TRUE(g_Game.m_NetSocket.m_Slots[1].m_bConnected) << "the client was dropped";
        HostedFightEnd end;
        if (CLevel* pLevel = g_Game.m_pLevel) {
            end.state = LevelStateText(*pLevel);
            // The deaths the match's rules counted for every ship in it.
            for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g)
                if (!pLevel->m_ShipSlots[g].m_bFree) end.deaths += pLevel->m_SlotInfo[g].m_s32Deaths;
        }
        return end;
    }
};

TEST_F(NetFrameRateTest, TheHostsComputerPilotsFightAtTwoMillisecondFramesAsAtSixteen) {
    const HostedFightEnd atSixteen = HostedFight(16);
    const HostedFightEnd atTwo = HostedFight(2);
    EXPECT_GT(atSixteen.deaths, 0) << "no one died: the fight shows nothing\n" << atSixteen.state;
    EXPECT_EQ(atTwo.deaths, atSixteen.deaths);
    EXPECT_EQ(atTwo.state, atSixteen.state) << "the host's ships ended elsewhere at 2 ms frames than at 16 ms";
}

}  // namespace
