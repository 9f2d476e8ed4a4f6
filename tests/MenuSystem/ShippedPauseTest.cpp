// The pause menu of a fast-action match over the held fight: the time the
// player spends in it costs nothing of the match, beyond the edge or not.
#include "ShippedMenusFixture.h"

#include <cstdlib>
#include <string>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "HUD/HUD.h"
#include "HUD/HUDNumberStringComponent.h"
#include "HUD/HUDTextBoxComponent.h"
#include "MenuSystem/MenuText.h"
#include "Networking/NetTestPeers.h"
#include "Platform/Window.h"
#include "Support/FreePort.h"
#include "Ships/Ship.h"
#include "World/Level.h"

namespace {

constexpr uint8_t PAUSE_TEST_SCAN_TAB = 15;
constexpr uint32_t PAUSE_TEST_HELD_MS = 15000;
constexpr uint32_t PAUSE_TEST_TIMER_SLOT = 5;

class ShippedPauseTest : public ShippedMenusTest {
protected:
    void StartFastActionByKeys() {
        Frames(2);
        Tap(SCAN_ESC);
        Tap(SCAN_1);
        Tap(SCAN_1);
        ASSERT_EQ(Current(), "playing");
        ASSERT_TRUE(g_Game.m_pLevel && g_Game.m_pLevel->m_bReady);
    }

    // The round's time left as the HUD's timer shows it (over the score
    // list, which Tab shows).
    static float TimerShown() {
        const CHUDNumberStringComponent* pTimer = g_Game.m_pHUD->m_pNumberStrings[PAUSE_TEST_TIMER_SLOT];
        return pTimer && pTimer->m_bVisible ? pTimer->m_fValue : -1.0f;
    }

    // From the title by the LAN host's page, on the port given.
    void StartLanHostByMenus(uint16_t u16Port) {
        setenv("QUORVEX_NET_PORT", std::to_string(u16Port).c_str(), 1);
        Frames(2);
        Tap(SCAN_ESC);
        MenuTest::Tap(SCAN_W);
        Frames(45);
        ASSERT_EQ(Current(), "lan_host");
        ClickOn(*Object<CMenuText>("HostStartText"));
        ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::HostState);
    }

    // A LAN match reads its keys on its own rhythm: a key held a few
    // frames, as a player's press is, then the frames past any fade.
    void PressHeld(uint8_t u8Scan, uint32_t u32FrameMs = 16) {
        Keys().SetKey(u8Scan, true);
        Frames(48 / u32FrameMs + 1, u32FrameMs);
        Keys().SetKey(u8Scan, false);
        Frames(45);
    }
    // A left click on the object, held as long.
    void ClickHeld(const CMenuObject& object, uint32_t u32FrameMs) {
        g_Cursor.SetPos((object.m_fX + 3.0f) / 640.0f, (object.m_fY + 4.0f) / 480.0f);
        Frame(u32FrameMs);
        Keys().SetButton(0, true);
        Frames(48 / u32FrameMs + 1, u32FrameMs);
        Keys().SetButton(0, false);
        Frames(45);
    }

    // The first computer ship in the level.
    static uint32_t FirstOpponentSlot() {
        for (uint32_t g = 1; g < LEVEL_SHIP_SLOTS; ++g)
            if (!g_Game.m_pLevel->m_ShipSlots[g].m_bFree) return g;
        return 0;
    }
};

// Beyond the edge, a rival just shot down: 15 s in the pause menu, then
// back in the fight, the ship has the hull it had, the rival still waits
// for its respawn and the round's clock stands where it stood.
TEST_F(ShippedPauseTest, TheMenuOverTheHeldFightCostsNoTimeOfTheMatch) {
    StartFastActionByKeys();
    CLevel& level = *g_Game.m_pLevel;
    CShip& ship = *g_Game.GetPlayerShip();
    const uint32_t u32Rival = FirstOpponentSlot();
    ASSERT_NE(u32Rival, 0u) << "no computer ship in the match";
    const uint32_t u32RespawnMs = static_cast<uint32_t>(g_GameSettings.m_s32RespawnTime);
    ASSERT_GE(u32RespawnMs, 2000u) << "the set-up's respawn delay";
    ASSERT_GT(g_GameSettings.m_s32RoundLength, 0) << "the set-up's round length";
    Tap(PAUSE_TEST_SCAN_TAB);

    // The rival's wreck gone, its respawn delay running.
    level.m_ShipSlots[u32Rival].m_Ship.AdjustHull(-1.0e9f);
    for (int frame = 0; frame < 1000 && level.m_SlotInfo[u32Rival].m_u32DeathTime == 0; ++frame) Frame(16);
    ASSERT_NE(level.m_SlotInfo[u32Rival].m_u32DeathTime, 0u) << "the rival's death was not counted";
    // Far beyond the edge, flying on outwards.
    const plat::Vec3 forward{-ship.m_WorldMatrix.m[2][0], -ship.m_WorldMatrix.m[2][1], -ship.m_WorldMatrix.m[2][2]};
    const plat::Vec3 outside = forward * (level.m_fRadius * 1.5f);
    ship.SetPosition(&outside);
    ship.UpdateMatrix();
    Frames(2);
    ASSERT_TRUE(level.m_SlotInfo[0].m_bOutOfBounds) << "the ship is not beyond the edge";
    const float fHull = ship.m_fHull;
    const float fTimeLeft = TimerShown();
    ASSERT_GT(fTimeLeft, 0.0f) << "the HUD shows no round timer";

    Tap(SCAN_ESC);
    ASSERT_EQ(Current(), "pause");
    Frames(PAUSE_TEST_HELD_MS / 16);
    Tap(SCAN_ESC);
    ASSERT_EQ(Current(), "playing");

    EXPECT_TRUE(ship.IsActive()) << "the ship was lost to the edge over the pause";
    EXPECT_FLOAT_EQ(ship.m_fHull, fHull) << "the edge counted the time in the pause menu as time outside";
    EXPECT_NE(level.m_SlotInfo[u32Rival].m_u32DeathTime, 0u)
        << "the rival's respawn delay ran on in the pause menu: it is back already";
    EXPECT_GT(TimerShown(), fTimeLeft - 2.0f) << "the round's timer ran on in the pause menu: " << fTimeLeft
                                              << " s left before it, " << TimerShown() << " s after";
    // The delay runs on in the fight.
    int frames = 0;
    while (level.m_SlotInfo[u32Rival].m_u32DeathTime != 0 && frames < 1000) {
        Frame(16);
        ++frames;
    }
    EXPECT_LT(frames, 1000) << "the rival never came back";
}

// Whether the window was asked to quit; the request is taken from it.
bool QuitRequested() {
    plat::WindowEvent event;
    bool bQuit = false;
    while (g_hWnd->PollEvent(event)) bQuit |= event.type == plat::WindowEventType::Quit;
    return bQuit;
}

// Every row of the HUD's message box, oldest first, joined by blanks, so a
// wrapped line reads whole.
std::string MessageBoxText() {
    const CHUDTextBoxComponent& box = *g_Game.m_pHUD->m_pMessageBox;
    std::string strText;
    for (uint32_t i = 0; i < box.m_u32RowsInUse; ++i) strText += box.m_Rows[(box.m_u32Head + i) % box.m_u32NumRows] + " ";
    return strText;
}

// A LAN host: the others play on, so neither Esc nor the Pause key holds
// the match. Esc's menu says the match goes on; the Pause key, which stops
// the own ship's keys, says so in the message box, and says when it ends.
TEST_F(ShippedPauseTest, ALanMatchsMenuAndPauseKeySayTheMatchGoesOn) {
    StartLanHostByMenus(FreePort());
    if (HasFatalFailure()) return;
    EXPECT_EQ(Current(), "lan_playing");

    g_Game.TogglePause(PAUSE_KEY);
    Frames(2);
    EXPECT_NE(MessageBoxText().find(NET_PAUSED_LINE), std::string::npos)
        << "the Pause key held the ship's keys with nothing on the screen to say why:\n" << MessageBoxText();
    EXPECT_FALSE(g_Game.m_pHUD->m_pBoxes[10]->m_bVisible) << "a LAN match shows the pause message";
    g_Game.TogglePause(PAUSE_KEY);
    Frames(2);
    EXPECT_NE(MessageBoxText().find(NET_RESUMED_LINE), std::string::npos)
        << "the end of the pause is not told:\n" << MessageBoxText();

    PressHeld(SCAN_ESC);
    ASSERT_EQ(Current(), "lan_pause") << "Esc in a LAN match opens the single player's pause menu";
    EXPECT_EQ(Object<CMenuText>("LanPauseHeading")->m_strText, "The match goes on");
    EXPECT_EQ(g_Game.m_pLevel->m_s32State, 0) << "Esc held the LAN match";
    PressHeld(SCAN_ESC);
    EXPECT_EQ(Current(), "lan_playing");

    g_Game.EndGame();
    unsetenv("QUORVEX_NET_PORT");
}

// A LAN host whose client has joined and left quits by its match's menu,
// by the key and by a click on "Quit the game", at a display's pace and at
// 50 ms frames, each of which holds three of the level's steps and so
// three of the host's reads of its keys: a press the first read took is
// held down in the later ones, and the menus look once a frame.
TEST_F(ShippedPauseTest, ALanHostQuitsByItsMenuAfterAClientLeft) {
    const uint16_t u16Port = FreePort();
    StartLanHostByMenus(u16Port);
    if (HasFatalFailure()) return;
    const int client = Connect(u16Port);
    Frames(5);
    Send(client, Cat({{NET_MSG_CLIENT_READY, 0x1F}, {NET_MSG_PLAYER_INFO, 0x1F, 1, 0, 4}, Text("Ann")}));
    Frames(5);
    ASSERT_TRUE(g_Game.m_NetSocket.m_Slots[1].m_bConnected) << "the client was not taken in";
    Send(client, {NET_MSG_DISCONNECT, 0x11});
    Frames(5);
    ::close(client);
    ASSERT_FALSE(g_Game.m_NetSocket.m_Slots[1].m_bConnected) << "the client did not leave";
    Frames(30);
    ASSERT_FALSE(QuitRequested());

    for (const uint32_t u32FrameMs : {16u, 50u}) {
        SCOPED_TRACE(std::to_string(u32FrameMs) + " ms frames");
        PressHeld(SCAN_ESC, u32FrameMs);
        ASSERT_EQ(Current(), "lan_pause");
        PressHeld(SCAN_2, u32FrameMs);
        EXPECT_TRUE(QuitRequested()) << "2 in the match's menu does not quit";
        ClickHeld(*Object<CMenuText>("PauseQuitText"), u32FrameMs);
        EXPECT_TRUE(QuitRequested()) << "a click on Quit the game does not quit";
        PressHeld(SCAN_ESC, u32FrameMs);
        ASSERT_EQ(Current(), "lan_playing");
    }
    g_Game.EndGame();
    unsetenv("QUORVEX_NET_PORT");
}

}  // namespace
