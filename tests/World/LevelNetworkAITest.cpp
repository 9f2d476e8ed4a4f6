// A network host's computer opponents: the level's network-AI pool and what
// their pilots send the clients.
#include <unistd.h>

#include <memory>

#include "Core/Config.h"
#include "Networking/NetGameFixture.h"
#include "Ships/Extras.h"
#include "World/MatchFixture.h"

namespace {

const char* kNetworkAIRing =
    "SpawnPoint 0 0 0 120 SpawnPoint 1 120 0 0 SpawnPoint 2 0 0 -120 SpawnPoint 3 -120 0 0 "
    "SpawnPoint 4 0 120 0 SpawnPoint 5 0 -120 0 SpawnPoint 6 60 60 60 SpawnPoint 7 -60 -60 -60";

// The tests after one that switches the computers off fly their pilots.
struct KeepUseAI {
    uint8_t bKept = g_bUseAI;
    ~KeepUseAI() { g_bUseAI = bKept; }
};

// Hosting with one client connected in host slot 1.
class HostMatchTest : public MatchTest {
protected:
    HostMatchTest() {
        CNetSocket& socket = g_Game.m_NetSocket;
        socket.Init();
        socket.m_u8LocalId = socket.m_u8PlayerId = 0;
        socket.m_bActive = 1;
        socket.m_Slots[0].m_bConnected = 1;
        m_Peer = ConnectTestPeer(socket, 1);
        g_Game.m_u32FrameMs = 16;
    }
    ~HostMatchTest() override {
        ::close(m_Peer);
        g_Game.m_NetSocket.Release();
        g_Game.m_u32FrameMs = 0;
    }

    int m_Peer;
};

TEST_F(HostMatchTest, ComputerOpponentsOfAHostFlyNetworkAIPilotsInBothModes) {
    for (int32_t s32Mode : {5, 8}) {
        g_GameSettings.m_s32GameMode = s32Mode;
        g_GameSettings.m_u8Team = {0, 1, 0};
        g_GameSettings.m_s32AISkill[0] = 10;
        Opponents({"Chief", "NONE", "Jazz"});
        auto level = Started(kNetworkAIRing);
        EXPECT_EQ(level->GetShip(0)->m_pPilot, nullptr) << "the network code gives the host's own ship its pilot";
        for (uint32_t g : {1u, 2u}) {
            CShip& ship = *level->GetShip(g);
            EXPECT_EQ(ship.m_pPilot, &level->m_NetworkAIPilots[g - 1].m_Pilot) << s32Mode << " " << g;
            EXPECT_EQ(ship.m_pPilot->m_u8Kind, PILOT_KIND_NETWORK_AI);
            EXPECT_EQ(ship.m_VecPosition, level->m_VecSpawnPoints[g]);
            EXPECT_TRUE(ship.IsActive());
            EXPECT_EQ(ship.m_bTeamColor, 0);
        }
        EXPECT_EQ(level->GetShip(1)->m_strName, "Chief 1");
        EXPECT_EQ(level->GetShip(2)->m_u8Team, 0);
        EXPECT_EQ(level->m_SlotInfo[1].m_u8Team, 1);
        EXPECT_FLOAT_EQ(level->GetShip(1)->m_fHullMax, 100.0f) << "unscaled, as the clients' copies are";
        for (const PoolSlot<CAIPilot>& slot : level->m_AIPilots) EXPECT_TRUE(slot.m_bFree);
        EXPECT_TRUE(level->m_ShipSlots[3].m_bFree);
    }
}

TEST_F(HostMatchTest, TheirChangesGoToTheClientsAndARemovedShipsPilotReturnsToThePool) {
    g_GameSettings.m_s32GameMode = 5;
    Opponents({"Chief", "Jazz"});
    auto level = Started(kNetworkAIRing);
    KeepUseAI keepUseAI;
    g_bUseAI = 0;
    level->GetShip(1)->m_pPilot->Update();
    level->GetShip(2)->m_pPilot->Update();
    const uint8_t u8Brake = GAME_ACTION_THROTTLE_DECELERATE << 2 | 2;
    EXPECT_EQ(ReceivedBytes(m_Peer), (Bytes{13, 1, 1, u8Brake, 13, 2, 1, u8Brake}));
    level->GetShip(1)->m_pPilot->Update();
    EXPECT_TRUE(ReceivedBytes(m_Peer).empty());

    level->RemoveShip(*level->GetShip(1));
    EXPECT_TRUE(level->m_NetworkAIPilots[0].m_bFree);
    EXPECT_FALSE(level->m_NetworkAIPilots[0].m_Pilot.m_bCreated);
    EXPECT_FALSE(level->m_NetworkAIPilots[1].m_bFree);
    uint8_t u8Slot = 255;
    EXPECT_TRUE(level->AddNetworkAIShip(&u8Slot, "Razor", 1, 50, LEVEL_ANY_SLOT));
    EXPECT_EQ(u8Slot, 1);
    EXPECT_EQ(level->GetShip(1)->m_pPilot, &level->m_NetworkAIPilots[0].m_Pilot);
    EXPECT_FALSE(level->AddNetworkAIShip(nullptr, "Razor", 1, 50, 2)) << "slot taken";
}

// A computer's press of its extra or its special lasts one think, and a
// step takes the ships' controls only when a poll or an input message came
// since the last; every client starts the ability as it reads the press.
// The host's ship starts it too, once, whether its step took the controls
// or passed them by (a second press ends a running extra).
TEST_F(HostMatchTest, AComputersPressOfItsExtraOrSpecialStartsItOnTheHostOnceWhateverTheStep) {
    g_GameSettings.m_s32GameMode = 5;
    Opponents({"Chief"});
    auto level = Started(kNetworkAIRing);
    KeepUseAI keepUseAI;
    g_bUseAI = 0;
    CShip& ship = *level->GetShip(1);
    CNetworkAIPilot& pilot = level->m_NetworkAIPilots[0].m_Pilot;
    ASSERT_EQ(ship.m_pPilot, &pilot);
    ship.m_pExtra = std::make_unique<CAfterburner>();
    ship.m_pExtra->SetShip(ship);
    ship.m_pExtra->m_bContinuous = 1;
    ship.m_pSpecial = std::make_unique<CAfterburner>();
    ship.m_pSpecial->SetShip(ship);
    for (const bool bStepTookControls : {false, true}) {
        SCOPED_TRACE(bStepTookControls ? "the step took the controls" : "the step passed them by");
        ship.StopAbilitiesSilently();
        pilot.m_u8Controls[GAME_ACTION_EXTRA] = pilot.m_u8Controls[GAME_ACTION_SPECIAL] = 0x10;
        level->m_bStarted = bStepTookControls;
        if (bStepTookControls) ship.ProcessControls();
        pilot.Update();
        EXPECT_TRUE(ship.IsExtraRunning()) << "the host ran not the extra its computer pressed, which every client ran";
        EXPECT_TRUE(ship.IsSpecialRunning()) << "the host ran not the special its computer pressed, which every client ran";
    }
}

TEST_F(HostMatchTest, NoFreeNetworkAIPilotAddsNothing) {
    g_GameSettings.m_s32GameMode = 5;
    Opponents({"Chief", "Chief", "Chief", "Chief", "Chief", "Chief", "Chief"});
    auto level = Started(kNetworkAIRing);
    for (const PoolSlot<CNetworkAIPilot>& slot : level->m_NetworkAIPilots) EXPECT_FALSE(slot.m_bFree);
    level->m_ShipSlots[7].m_bFree = 1;
    EXPECT_FALSE(level->AddNetworkAIShip(nullptr, "Razor", 1, 50, 7));
    EXPECT_TRUE(level->m_ShipSlots[7].m_bFree);
}

}  // namespace
