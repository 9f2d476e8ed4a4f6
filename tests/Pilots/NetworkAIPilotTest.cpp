// A network host's computer pilot: its binding and what each frame sends
// the clients.
#include <cstring>
#include <memory>

#include "Core/Config.h"
#include "Display/RenderStates.h"
#include "Networking/NetGameFixture.h"
#include "Pilots/AITemplate.h"
#include "Pilots/NetworkAIPilot.h"

namespace {

class NetworkAIPilotTest : public NetGameTest {
protected:
    NetworkAIPilotTest() {
        auto pTemplate = std::make_unique<CAITemplate>();
        pTemplate->m_strName = DEFAULT_AI_TEMPLATE_NAME;
        g_Assets.Add(pTemplate.release());
        g_ProjectionMat = plat::MatrixPerspectiveFovLH(0.785f, 4.0f / 3.0f, 1.0f, 20000.0f);
        g_Game.m_u32FrameMs = 16;
        g_Game.m_fFrameSeconds = 0.016f;
    }
    ~NetworkAIPilotTest() override {
        g_bUseAI = 0;
        g_ProjectionMat = plat::MatrixIdentity();
    }

    // Hosting with one client; a computer ship in slot 2, facing the host's
    // ship from 600 ahead.
    int HostWithComputerShip() {
        BeServer();
        const int peer = Peer(1);
        CShip& ship = AddShip(2, {0, 0, 600});
        ship.m_fTopSpeed = 80.0f;
        ship.m_fTurnSpeed = 1.75f;
        ship.ResetState();
        m_Pilot.AttachToShip(ship, 60);
        return peer;
    }

    CNetworkAIPilot m_Pilot;
};

TEST_F(NetworkAIPilotTest, BindingStartsWithNothingToSendAndReleaseLetsTheShipGo) {
    EXPECT_EQ(m_Pilot.m_u8Kind, PILOT_KIND_NETWORK_AI);
    EXPECT_FALSE(m_Pilot.Release()) << "not bound";
    CShip& ship = AddShip(2, {});
    m_Pilot.m_u8Changed[GAME_ACTION_FIRE] = 1;
    m_Pilot.m_fSentSteerX = 0.1f;
    ASSERT_TRUE(m_Pilot.AttachToShip(ship, 150));
    EXPECT_EQ(m_Pilot.m_u32Skill, 100u);
    EXPECT_EQ(ship.m_pPilot, &m_Pilot);
    EXPECT_EQ(m_Pilot.GetShip(), &ship) << "the protocol names the ship by its pilot";
    for (uint32_t a = 0; a < GAME_ACTION_COUNT; ++a) {
        EXPECT_FALSE(m_Pilot.IsControlChanged(a)) << a;
        EXPECT_EQ(m_Pilot.GetControls()[a], 0) << a;
    }
    EXPECT_FALSE(m_Pilot.IsControlChanged(GAME_ACTION_COUNT));
    EXPECT_FLOAT_EQ(m_Pilot.GetSentSteerX(), m_Pilot.GetPendingSteerX());
    EXPECT_FLOAT_EQ(m_Pilot.GetSentSteerY(), m_Pilot.GetPendingSteerY());

    EXPECT_TRUE(m_Pilot.Release());
    EXPECT_EQ(m_Pilot.GetShip(), nullptr);
    EXPECT_FALSE(m_Pilot.m_bCreated || m_Pilot.m_bReady);
    EXPECT_FLOAT_EQ(m_Pilot.GetSentSteerX(), 0.5f);
}

TEST_F(NetworkAIPilotTest, AFrameSendsTheActionsItsThinkChangedAndNothingWhenItChangedNone) {
    const int peer = HostWithComputerShip();
    // With the computer switched off a think holds only the brake, freshly
    // pressed: one change, the brake's byte.
    g_bUseAI = 0;
    m_Pilot.m_u8Controls[GAME_ACTION_FIRE] = 0x11;
    m_Pilot.Update();
    EXPECT_TRUE(m_Pilot.IsControlChanged(GAME_ACTION_FIRE));
    EXPECT_TRUE(m_Pilot.IsControlChanged(GAME_ACTION_THROTTLE_DECELERATE));
    EXPECT_EQ(Received(peer), (Bytes{13, 2, 2, GAME_ACTION_FIRE << 2, GAME_ACTION_THROTTLE_DECELERATE << 2 | 2}));

    // The same think again changes nothing; the menu and chat keys it lets
    // go are never sent.
    m_Pilot.m_u8Controls[GAME_ACTION_MENU_SHOW] = 0x10;
    m_Pilot.m_u8Controls[GAME_ACTION_MESSAGE_BROADCAST] = 0x11;
    m_Pilot.Update();
    EXPECT_FALSE(m_Pilot.IsControlChanged(GAME_ACTION_THROTTLE_DECELERATE));
    EXPECT_FALSE(m_Pilot.IsControlChanged(GAME_ACTION_MENU_SHOW));
    EXPECT_TRUE(Received(peer).empty());
}

TEST_F(NetworkAIPilotTest, ThinkingSendsTheNewSteering) {
    const int peer = HostWithComputerShip();
    g_bUseAI = 1;
    // The ship flies off to one side of its target, so its first decision
    // turns it.
    const plat::Vec3 aside{300, 200, 0};
    ShipIn(0).SetPosition(&aside);
    ShipIn(0).UpdateMatrix();
    m_Pilot.Update();
    const Bytes sent = Received(peer);
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], 13);
    EXPECT_EQ(sent[1], 2);
    const uint8_t u8Flags = sent[2] & 0xC0;
    ASSERT_EQ(u8Flags, 0xC0) << "both steering values changed";
    float fX, fY;
    std::memcpy(&fX, &sent[3], 4);
    std::memcpy(&fY, &sent[7], 4);
    EXPECT_FLOAT_EQ(fX, m_Pilot.GetSteerX());
    EXPECT_FLOAT_EQ(fY, m_Pilot.GetSteerY());
    EXPECT_FLOAT_EQ(m_Pilot.GetSentSteerX(), 0.5f) << "what the clients had before";
}

}  // namespace
