/*
 * Pins the exact bytes the game's send functions put on the wire. Each row of a table is run by
 * one parameterised test, which sets the game up as host or joined client, calls the row's send
 * and compares what the peer received with the row's expected bytes. Two tests after it cover a
 * send with nothing to say and a send's effect on the client's own line.
 */
#include <functional>
#include <memory>
#include <string>

#include "Core/Timer.h"
#include "Networking/NetGameFixture.h"
#include "Ships/Extras.h"

namespace {

// One sender as host or client, and the bytes its peer must get.
struct SenderCase {
    const char* pszName;
    bool bServer;
    std::function<void()> send;
    // A function, not a value, because the table is built before the set-up: some rows read the
    // clock or a ship's state, which are right only after the send.
    std::function<Bytes()> expected;
};

// Hosting with a client's player "Ann" in slot 2 (Chief, team 1, 3 kills
// and 1 death), host 1; or joined as host 3, player 2.
class NetSendersTest : public NetGameTest, public ::testing::WithParamInterface<SenderCase> {};

// The 4 counts the three letters and the closing 0. The second byte names the sender, host in the
// high four bits and player in the low ones, so the client rows' host 3, player 2 is 0x32.
const Bytes kAnnInfo = Cat({{7, 2, 2, 1, 4}, Text("Ann")});

std::vector<SenderCase> SenderCases() {
    return {
        {"KeepAlive", false, [] { g_Game.SendKeepAlive(); }, [] { return Bytes{3, 0x32}; }},
        {"PlayerInfoFromServer", true, [] { g_Game.SendPlayerInfo(2, 1); }, [] { return kAnnInfo; }},
        {"PlayerInfoFromClient", false, [] { g_Game.SendPlayerInfo(0, 0); },
         [] { return Cat({{7, 0x32, 3, 0, 3}, Text("Me")}); }},
        {"NameCutTo254", true,
         [] {
             // The length byte counts the closing 0 too, so 254 letters make 255, the most a byte
             // holds.
             LevelGetShip(2)->m_strDisplayName = std::string(300, 'x');
             g_Game.SendPlayerInfo(2, 1);
         },
         [] { return Cat({{7, 2, 2, 1, 255}, Text(std::string(254, 'x'))}); }},
        {"GameSettings", true,
         [] {
             g_GameSettings.m_s32RoundLength = 300000;
             g_GameSettings.m_s32RespawnTime = 3000;
             g_GameSettings.m_s32Points = 0x1234;
             g_GameSettings.m_s32GameMode = 5;
             g_GameSettings.m_s32KillLimit = 10;
             g_GameSettings.m_s32RespawnLimit = 2;
             g_Game.SendGameSettings(1);
         },
         [] {
             // One call sends four messages in this order: the settings, an info for each of the
             // two players, then the scores. The 8 is the length of "Arena01" with its 0, and the
             // 750 is the level start set in the test body.
             return Cat({{8, 0, 0, 0}, F(g_Timer.GetElapsedSeconds()), U32(750), U32(300000), U32(3000),
                         {0x34, 0x12, 5, 10, 2, 8, 0, 0}, Text("Arena01"), Cat({{7, 0, 1, 0, 5}, Text("Host")}),
                         kAnnInfo, {15, 0, 2, 0, 0, 3, 1}});
         }},
        {"MatchResult", true, [] { g_Game.SendMatchResult(); }, [] { return Bytes{10, 0, 2, 2, 0, 9}; }},
        {"ChatFromServer", true, [] { g_Game.SendChat("hi", 0); }, [] { return Cat({{12, 0x00, 0, 3}, Text("hi")}); }},
        {"ChatFromClient", false, [] { g_Game.SendChat("hi", 0); }, [] { return Cat({{12, 0x32, 0, 3}, Text("hi")}); }},
        {"ControlsOfAClientShip", true,
         [] {
             CNetworkPilot& pilot = *AsNetworkPilot(LevelGetShip(2)->m_pPilot);
             pilot.m_fPendingSteerX = 0.25f;
             pilot.m_u8Controls[GAME_ACTION_FIRE] = 0x10;
             pilot.m_u8Controls[GAME_ACTION_THROTTLE_MAX] = 0x11;
             pilot.m_u8Changed[GAME_ACTION_FIRE] = pilot.m_u8Changed[GAME_ACTION_THROTTLE_MAX] = 1;
             // 3 bytes of head, 4 for the one steering float and 1 for each changed control. The
             // head's 0x82 says the same: the top bit for the float, 2 in the low bits. A control
             // byte is the action's number times 4 plus its state, 0x10 going out as 2 and 0x11 as
             // 3.
             EXPECT_EQ(g_Game.SendControls(pilot, 0, pilot.m_u8Controls, true), 3 + 4 + 2);
         },
         [] { return Cat({{13, 2, 0x82}, F(0.25f), {0x02, 13 << 2 | 3}}); }},
        {"AFreshTargetChoiceTravelsAsAPair", true,
         [] {
             CNetworkPilot& own = *AsNetworkPilot(LevelGetShip(0)->m_pPilot);
             uint8_t controls[GAME_ACTION_COUNT] = {};
             controls[GAME_ACTION_TARGET_NEXT] = 0x10;
             controls[GAME_ACTION_TARGET_PREV] = 0x11;  // held, not fresh: nothing
             own.m_u8Changed[GAME_ACTION_TARGET_NEXT] = own.m_u8Changed[GAME_ACTION_TARGET_PREV] = 1;
             g_Game.SendControls(own, 0, controls, true);
             // The sender picks the target itself and clears the press, so the peer gets the
             // chosen slot, the last byte, and not a key to work out again.
             EXPECT_EQ(controls[GAME_ACTION_TARGET_NEXT], 0);
             EXPECT_EQ(LevelGetShip(0)->m_u8TargetSlot, 2);
         },
         [] { return Bytes{13, 0, 2, 72, 2}; }},
        {"ShipStates", true,
         [] {
             // The clock of the steps the ships stand at, low bits.
             g_Game.m_u32LevelClockMs = 0x12345;
             // Which abilities run, above the ship's status bits.
             CShip& ship = *LevelGetShip(2);
             ship.m_pSpecial = std::make_unique<CAfterburner>();
             ship.m_pSpecial->SetShip(ship);
             ship.m_pSpecial->Activate();
             g_Game.SendShipStates(1);
         },
         [] {
             // 0x05 is the mask of slots 0 and 2. The clock 0x12345 goes out as its low 16 bits,
             // 0x45 then 0x23.
             Bytes bytes = {14, 1, 0x05};
             for (uint8_t slot : {0, 2}) {
                 const CShip& ship = *LevelGetShip(slot);
                 bytes = Cat({bytes, F(ship.m_VecPosition.x), F(0), F(0), F(0), F(0), F(0), F(1),
                              F(ship.m_fCurSpeed), F(ship.m_fThrottle), F(100), F(100), F(ship.m_fEmpLevel),
                              {static_cast<uint8_t>(ship.m_u16Status | (slot == 2 ? NET_STATUS_SPECIAL_RUNNING : 0)),
                               ship.m_u8TargetSlot, 0x45, 0x23}});
             }
             return bytes;
         }},
        {"Scores", true, [] { g_Game.SendScores(); }, [] { return Bytes{15, 0, 2, 0, 0, 3, 1}; }},
        {"KillEvent", true, [] { g_Game.SendKillEvent(0, 2, 4, {1.0f, -2.0f, 0.5f}); },
         [] { return Cat({{16, 2, 0, 4, 0, 1, 0, 0}, F(1.0f), F(-2.0f), F(0.5f)}); }},
    };
}

TEST_P(NetSendersTest, SendsTheseBytes) {
    const SenderCase& row = GetParam();
    int peer;
    if (row.bServer) {
        BeServer();
        m_u32LevelStartMs = 750;
        // The match result carries only the values, 0 and 9, without their slots.
        m_SlotValues = {{0, 0}, {2, 9}};
        m_u8Winner = 2;
        peer = Peer(1);
        AddPlayer(2, "Chief", "Ann", 1);
        g_Game.m_u8RemotePlayerMap[2] = 1;
        ShipIn(2).m_s32Kills = 3;
        ShipIn(2).m_s32Deaths = 1;
    } else {
        peer = BeReadyClient(3, 2);
        // The client's own ship is in local slot 0, though its messages name it as player 2.
        ShipIn(0).m_strDisplayName = "Me";
    }
    row.send();
    EXPECT_EQ(Received(peer), row.expected());
}

// The names become part of the test names, so each must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Golden, NetSendersTest, ::testing::ValuesIn(SenderCases()),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(NetGameTest, ControlsThatDidNotChangeSendNothing) {
    BeServer();
    const int peer = PlayerPeer(1);
    CNetworkPilot& pilot = PilotIn(1);
    EXPECT_EQ(g_Game.SendControls(pilot, 0, pilot.m_u8Controls, true), 0);
    EXPECT_TRUE(Received(peer).empty());
}

TEST_F(NetGameTest, AClientsSendKeepsItsLineAlive) {
    const int server = BeReadyClient(3, 2);
    m_Clock.Advance(2500);
    g_Game.SendChat("x", 0);
    // Nothing was received in the 2500 ms, so only the send can have moved this time up to now.
    EXPECT_EQ(g_Game.m_NetSocket.m_Slots[3].m_u32LastReceiveMs, CNetSocket::NowMs());
    Received(server);
}

}  // namespace
