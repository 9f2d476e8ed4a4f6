// F1 in a LAN match: the match, its traffic and its clock go on under the
// help screen, on the host and on a client, while the help covers the screen
// and the player's ship takes no keys; a single-player match still stops.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Application/Game.h"
#include "Core/Config.h"
#include "Application/MainWindow.h"
#include "Core/Timer.h"
#include "Input/Input.h"
#include "Core/AssetStore.h"
#include "MenuSystem/Menu.h"
#include "MenuSystem/MenuSystem.h"
#include "NetShippedGameFixture.h"
#include "Networking/NetIds.h"
#include "Platform/InputNull.h"
#include "Platform/Window.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"
#include "World/Level.h"

namespace {

// The first bank's own fire key (q), which fires without a weapon group.
constexpr uint8_t FIRE_KEY = 16;

class NetHelpScreenTest : public NetShippedGameTest {
protected:
    static plat::NullInputSystem& Devices() { return *dynamic_cast<plat::NullInputSystem*>(g_Input.GetInterface()); }
    static void PressF1() {
        plat::WindowEvent f1;
        f1.type = plat::WindowEventType::KeyDown;
        f1.scanCode = plat::SCAN_F1;
        HandleWindowEvent(f1);
    }
    // The last shot of any of the ship's weapons, in game-clock ms.
    static uint32_t LastShot(const CShip& ship) {
        uint32_t u32Last = 0;
        for (const CWeapon& weapon : ship.m_Weapons) u32Last = std::max(u32Last, weapon.m_u32LastShotMs);
        return u32Last;
    }
    // Hosting a free-for-all with two computer pilots (slots 1 and 2) and a
    // raw client, Ann, in slot 3.
    void HostWithComputersAndAClient() {
        const uint16_t u16Port = FreePort();
        UsePort(u16Port);
        g_GameSettings.m_s32GameMode = 5;
        g_GameSettings.m_strPlayerName = "Host";
        g_GameSettings.m_strPlayerShip = "Beth";
        g_GameSettings.m_strLevel = NET_TEST_LEVEL;
        g_GameSettings.m_s32KillLimit = 0;
        g_GameSettings.m_s32RespawnTime = 3000;
        for (size_t i = 0; i < g_GameSettings.m_strOpponentShips.size(); ++i) {
            g_GameSettings.m_strOpponentShips[i] = i < 2 ? "RANDOM" : "NONE";
            g_GameSettings.m_s32AISkill[i] = 90;
        }
        g_GameSettings.m_fStrengthCoefficient.fill(1.0f);
        g_Game.StartGame();
        ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::HostState);
        m_Client = JoinAs(u16Port, 1, "Ann", 0);
        ASSERT_NE(LevelGetShip(3), nullptr);
        // The menus' way into a match: the playing screen.
        CMenu* pPlaying = nullptr;
        g_Assets.GetAsset("playing", pPlaying);
        g_MenuSystem.ChangeMenu(pPlaying, true);
    }
    // A frame of the host, the raw client keeping the line alive once a
    // second; what the client heard.
    void HostFrame(Inbox& inbox, std::vector<Bytes>& heard) {
        Frame(16);
        if (g_Timer.GetElapsedMs() - m_u32LastPing >= 1000) {
            Send(m_Client, {NET_MSG_PING, 0x13});
            m_u32LastPing = g_Timer.GetElapsedMs();
        }
        for (Bytes& message : inbox.Take()) heard.push_back(std::move(message));
    }
    static size_t CountOf(const std::vector<Bytes>& heard, uint8_t u8Type) {
        return static_cast<size_t>(
            std::count_if(heard.begin(), heard.end(), [&](const Bytes& message) { return message[0] == u8Type; }));
    }
    // The input messages sent about a player's ship (the host's own is
    // player 0) that hold the first bank's fire down.
    static size_t OwnFireDowns(const std::vector<Bytes>& heard, uint8_t u8PlayerId = 0) {
        size_t uDowns = 0;
        for (const Bytes& message : heard) {
            if (message[0] != NET_MSG_SHIP_INPUT || (message[1] & 0x0F) != u8PlayerId) continue;
            size_t at = 3 + ((message[2] & 0x80) ? 4 : 0) + ((message[2] & 0x40) ? 4 : 0);
            for (; at < message.size(); ++at) {
                const uint8_t u8Byte = message[at];
                if (u8Byte == NET_TARGET_PAIR_BYTE) {
                    ++at;
                    continue;
                }
                if ((u8Byte >> 2) == GAME_ACTION_WEAPON_FIRE_1 && (u8Byte & 0x02)) ++uDowns;
            }
        }
        return uDowns;
    }

    int m_Client = -1;
    uint32_t m_u32LastPing = 0;
};

// The host's help screen for 30 s: its computer pilots fly and fight, its
// client hears the snapshots all along and is not dropped, the host's own
// ship lets go of the fire key held before and takes no press made under
// the help, and the host's clock keeps every millisecond.
TEST_F(NetHelpScreenTest, TheHostsMatchGoesOnUnderTheHelpScreen) {
    HostWithComputersAndAClient();
    Inbox inbox(m_Client);
    std::vector<Bytes> heard;
    CShip& own = *LevelGetShip(0);
    Devices().SetKey(FIRE_KEY, true);
    for (int i = 0; i < 60; ++i) HostFrame(inbox, heard);
    ASSERT_GT(OwnFireDowns(heard), 0u) << "the host's fire key goes to its client";
    ASSERT_GT(LastShot(own), 0u) << "the host's ship fires";
    const plat::Vec3 computerBefore = LevelGetShip(1)->m_VecPosition;
    const uint32_t u32ShotBefore = std::max(LastShot(*LevelGetShip(1)), LastShot(*LevelGetShip(2)));
    const uint32_t u32ClockBefore = g_Timer.GetElapsedMs();
    const uint64_t u64StepsBefore = g_Game.m_u64LevelSteps;

    PressF1();
    ASSERT_TRUE(g_bHelpScreen[0]);
    // The fire key let go once the help shows, then pressed afresh.
    for (int i = 0; i < 10; ++i) HostFrame(inbox, heard);
    Devices().SetKey(FIRE_KEY, false);
    for (int i = 0; i < 10; ++i) HostFrame(inbox, heard);
    const uint32_t u32OwnShotAfterLettingGo = LastShot(own);
    heard.clear();
    Devices().SetKey(FIRE_KEY, true);
    const uint32_t u32Frames = 30000 / 16;
    for (uint32_t i = 0; i < u32Frames; ++i) HostFrame(inbox, heard);

    EXPECT_TRUE(g_Game.m_NetSocket.m_Slots[1].m_bConnected) << "the client was dropped";
    EXPECT_FALSE(LogHas("Client timeout"));
    EXPECT_GE(CountOf(heard, NET_MSG_SHIP_STATES), 140u) << "snapshots every 200 ms";
    EXPECT_EQ(OwnFireDowns(heard), 0u) << "the fire key pressed under the help reached the client";
    EXPECT_EQ(LastShot(own), u32OwnShotAfterLettingGo) << "the host's ship fired under the help";
    EXPECT_GT(plat::Vec3Length(LevelGetShip(1)->m_VecPosition - computerBefore), 100.0f) << "the computer stood still";
    EXPECT_GT(std::max(LastShot(*LevelGetShip(1)), LastShot(*LevelGetShip(2))), u32ShotBefore + 20000)
        << "the computers stopped firing";
    EXPECT_GE(g_Game.m_u64LevelSteps - u64StepsBefore, (30000u - 16u) / LEVEL_STEP_MS);

    PressF1();
    ASSERT_FALSE(g_bHelpScreen[0]);
    HostFrame(inbox, heard);
    // Every millisecond of the frames is on the clock, the help's too.
    EXPECT_EQ(g_Timer.GetElapsedMs() - u32ClockBefore, (20 + u32Frames + 1) * 16u);
    // The key still held: the ship fires again once the help is gone.
    for (int i = 0; i < 30; ++i) HostFrame(inbox, heard);
    EXPECT_GT(LastShot(own), u32OwnShotAfterLettingGo);
}

// While the help screen shows, nothing but the help is drawn: the match's
// frame (here its frame-rate text) is not, though its state runs.
TEST_F(NetHelpScreenTest, TheHelpScreenCoversTheMatch) {
    HostWithComputersAndAClient();
    g_bShowFPS = 1;
    const auto drawsFps = [](const std::vector<std::string>& texts) {
        return std::any_of(texts.begin(), texts.end(), [](const std::string& text) { return text.rfind("fps:", 0) == 0; });
    };
    EXPECT_TRUE(drawsFps(TextsDrawnInAFrame()));
    PressF1();
    const std::vector<std::string> texts = TextsDrawnInAFrame();
    g_bShowFPS = 0;
    EXPECT_FALSE(drawsFps(texts)) << "the match's frame was drawn under the help";
    EXPECT_FALSE(texts.empty()) << "the help screen's text";
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::HostState);
}

// A client's help screen for 10 s, twice the silence that drops a peer:
// the client keeps the line alive, takes the host's snapshots and is not
// dropped, and its clock keeps every millisecond.
TEST_F(NetHelpScreenTest, AClientsMatchGoesOnUnderTheHelpScreen) {
    JoinScriptedHost(5, "Me", {"Host"});
    Inbox inbox(m_Host);
    CShip& host = *LevelGetShip(1);
    const uint32_t u32ClockBefore = g_Timer.GetElapsedMs();
    PressF1();
    ASSERT_TRUE(g_bHelpScreen[0]);
    size_t uPings = 0;
    float fX = 0.0f;
    std::vector<Bytes> sent;
    // The fire key pressed under the help: it reaches nobody.
    Devices().SetKey(FIRE_KEY, true);
    for (int i = 0; i < 10000 / 16; ++i) {
        Frame(16);
        if (i % 12 == 0) {
            // The host's ship, 10 units further on at every snapshot.
            fX += 10.0f;
            Send(m_Host, Cat({{NET_MSG_SHIP_STATES, 1, 0x01}, F(fX), F(0), F(0), F(0), F(0), F(0), F(1), F(0), F(0),
                              F(100), F(0), F(0), {0, 255, 0, 0}}));
        }
        for (Bytes& message : inbox.Take()) {
            uPings += message[0] == NET_MSG_PING;
            sent.push_back(std::move(message));
        }
    }
    Devices().SetKey(FIRE_KEY, false);
    EXPECT_EQ(OwnFireDowns(sent, 1), 0u) << "the fire key pressed under the help went to the host";
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::ClientState) << "the client left the match";
    EXPECT_FALSE(LogHas("Server timeout"));
    EXPECT_GE(uPings, 4u) << "keep-alives every 2 s";
    // Each snapshot is taken as the ship's target (the last one sent waits
    // for the next frame); the ship glides toward them, at the slowest glide
    // for a ship the snapshots give no speed.
    EXPECT_GE(g_Game.m_PlayerRecords[host.m_u8SlotIndex].m_VecTargetPosition.x, fX - 10.0f)
        << "the snapshots were not taken";
    EXPECT_GT(host.m_VecPosition.x, 15.0f) << "the ship stood still under the help";
    PressF1();
    Frame(16);
    EXPECT_EQ(g_Timer.GetElapsedMs() - u32ClockBefore, (10000u / 16u + 1u) * 16u);
}

// Outside a LAN match the help screen stops the game as before: no step of
// the level and no time on its clock.
TEST_F(NetHelpScreenTest, ASinglePlayerMatchStillStandsStillUnderTheHelpScreen) {
    g_GameSettings.m_s32GameMode = 2;
    g_GameSettings.m_strLevel = NET_TEST_LEVEL;
    g_GameSettings.m_strPlayerShip = "Beth";
    g_Game.StartGame();
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::FastActionState);
    for (int i = 0; i < 10; ++i) Frame(16);
    PressF1();
    const uint32_t u32Clock = g_Timer.GetElapsedMs();
    const uint64_t u64Steps = g_Game.m_u64LevelSteps;
    for (int i = 0; i < 300; ++i) Frame(16);
    EXPECT_EQ(g_Timer.GetElapsedMs(), u32Clock);
    EXPECT_EQ(g_Game.m_u64LevelSteps, u64Steps);
    PressF1();
    Frame(16);
    EXPECT_LE(g_Timer.GetElapsedMs() - u32Clock, 16u);
}

}  // namespace
