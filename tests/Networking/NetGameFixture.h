#pragma once
#include <fcntl.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Core/Log.h"
#include "Definitions/Characters.h"
#include "Networking/NetMatch.h"
#include "Pilots/NetworkPilot.h"
#include "Ships/ShipsFixture.h"
#include "Support/TempDir.h"
#include "NetTestPeers.h"

inline Bytes U32(uint32_t u32Value) {
    return {static_cast<uint8_t>(u32Value), static_cast<uint8_t>(u32Value >> 8), static_cast<uint8_t>(u32Value >> 16),
            static_cast<uint8_t>(u32Value >> 24)};
}

// A connected host slot of the socket whose other end is the returned
// descriptor: what the game sends there arrives at once.
inline int ConnectTestPeer(CNetSocket& socket, uint8_t u8Slot) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    NetHostSlot& slot = socket.m_Slots[u8Slot];
    slot.m_Socket = fds[0];
    slot.m_bConnected = slot.m_bNonBlocking = 1;
    slot.m_u32LastReceiveMs = CNetSocket::NowMs();
    ++socket.m_u8ClientCount;
    return fds[1];
}

// Everything the game sent to the peer's end so far.
inline Bytes ReceivedBytes(int peer) {
    Bytes bytes;
    uint8_t buffer[4096];
    for (ssize_t got; (got = ::recv(peer, buffer, sizeof(buffer), 0)) > 0;) bytes.insert(bytes.end(), buffer, buffer + got);
    return bytes;
}

// The game's network protocol over socket pairs: each peer is the test's end
// of a pair whose other end sits in a host slot, so what the game sends
// arrives at once and nothing is accepted or connected. The test is the
// level, HUD and menus the protocol talks to: ships go into the stand-in
// arena's slots, lines and menus are recorded.
class NetGameTest : public ShipsTest, public INetMatch {
protected:
    NetGameTest() {
        g_Log.Release();
        g_Log.Open((m_LogDir.Path() / "log.txt").string());
        g_Game.m_pNetMatch = this;
        g_Game.ClearPlayerIdMap();
        for (const char* pszShip : {"Beth", "Chief", "Jessica"}) {
            auto ship = std::make_unique<CShip>();
            ship->m_strName = pszShip;
            g_Assets.Add(ship.release());
        }
        g_Game.m_NetSocket.Init();
    }
    ~NetGameTest() override {
        for (int fd : m_PeerEnds) ::close(fd);
        g_Game.m_NetSocket.Release();
        g_Game.m_pNetMatch = &g_GameNetMatch;
        for (NetPlayerRecord& record : g_Game.m_PlayerRecords) record = NetPlayerRecord{};
        g_Game.m_bClientReady = g_Game.m_bResendControls = g_Game.m_bNetMatchOver = 0;
        g_Game.m_u32LastInputSendMs = 0;
        g_s32NetPlayerCount = 0;
        g_GameSettings = GameSettings{};
        g_Log.Release();
    }

    // Hosting, the own ship in slot 0 flown by the local network pilot.
    void BeServer() {
        CNetSocket& socket = g_Game.m_NetSocket;
        socket.m_u8LocalId = socket.m_u8PlayerId = 0;
        socket.m_bActive = 1;
        socket.m_Slots[0].m_bConnected = 1;
        AddPlayer(0, "Beth", "Host", 0).m_bLocal = 1;
    }
    // Joined as host u8LocalId; the server is the returned peer.
    int BeClient(uint8_t u8LocalId) {
        CNetSocket& socket = g_Game.m_NetSocket;
        socket.m_u8LocalId = u8LocalId;
        socket.m_bActive = 1;
        return Peer(0);
    }
    // A client that entered the map as player u8PlayerId, with a ship of its
    // own in slot 0.
    int BeReadyClient(uint8_t u8LocalId, uint8_t u8PlayerId) {
        const int server = BeClient(u8LocalId);
        AddPlayer(0, "Jessica", "Me", 0).m_bLocal = 1;
        g_Game.m_NetSocket.m_u8PlayerId = u8PlayerId;
        g_Game.m_u8RemotePlayerMap[u8PlayerId] = 0;
        g_Game.m_bClientReady = 1;
        return server;
    }

    // A connected host slot; the test's end of it.
    int Peer(uint8_t u8Slot) {
        m_PeerEnds.push_back(ConnectTestPeer(g_Game.m_NetSocket, u8Slot));
        return m_PeerEnds.back();
    }
    // A client in the slot whose player has the ship slot of the same
    // number, as its player info would have made it.
    int PlayerPeer(uint8_t u8Slot, const char* pszShip = "Chief", const char* pszName = "Ann") {
        const int peer = Peer(u8Slot);
        AddPlayer(u8Slot, pszShip, pszName, 1);
        g_Game.m_NetSocket.m_Slots[u8Slot].m_u8ShipSlot = u8Slot;
        g_Game.m_u8RemotePlayerMap[u8Slot] = u8Slot;
        return peer;
    }

    // Sends the bytes to the game and lets it poll once.
    void Deliver(int peer, const Bytes& bytes) {
        ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        g_Game.m_NetSocket.Poll(false);
    }
    // Everything the game sent to the peer so far.
    static Bytes Received(int peer) { return ReceivedBytes(peer); }
    bool Connected(uint8_t u8Slot) const { return g_Game.m_NetSocket.m_Slots[u8Slot].m_bConnected != 0; }
    std::string Log() const { return m_LogDir.Read("log.txt"); }
    bool HasLine(const std::string& strLine) const {
        for (const std::string& line : m_Lines) {
            if (line == strLine) return true;
        }
        return false;
    }

    // A ship of the character in the slot, flown by a network pilot.
    CNetworkPilot& AddPlayer(uint8_t u8Slot, const std::string& strShort, const std::string& strName, uint8_t u8Team) {
        CShip& ship = AddShip(u8Slot, {100.0f * u8Slot, 0, 0});
        ship.m_strDisplayName = strName;
        ship.m_u8Team = u8Team;
        ship.m_fTopSpeed = 40.0f;
        for (size_t i = 0; i < CHARACTER_COUNT; ++i) {
            if (strShort == CHARACTER_SHORT_NAMES[i]) ship.m_s32CharacterId = static_cast<int32_t>(i);
        }
        CNetworkPilot& pilot = m_Pilots.emplace_back();
        pilot.AttachToShip(&ship);
        ship.m_pPilot = &pilot;
        return pilot;
    }
    CShip& ShipIn(uint8_t u8Slot) { return *m_Arena.m_pSlots[u8Slot]; }
    CNetworkPilot& PilotIn(uint8_t u8Slot) { return *AsNetworkPilot(ShipIn(u8Slot).m_pPilot); }

    // The stand-in match.
    bool HasLevel() override { return true; }
    std::string GetLevelName() override { return "Arena01"; }
    bool StartLevel(const std::string& strName) override {
        if (strName != "Arena01") return false;
        AddPlayer(0, "Jessica", "", 0).m_bLocal = 1;
        return true;
    }
    uint32_t GetLevelStartMs() override { return m_u32LevelStartMs; }
    void SetLevelStartMs(uint32_t u32Ms) override { m_u32LevelStartMs = u32Ms; }
    void SetLevelState(int32_t s32State) override { m_s32LevelState = s32State; }
    void SetLevelStarted() override { ++m_iStarted; }
    bool AddNetworkShip(const std::string& strShort, const std::string& strName, uint8_t u8Team,
                        uint8_t& u8Slot) override {
        for (u8Slot = 1; u8Slot < 8; ++u8Slot) {
            if (!m_Arena.m_pSlots[u8Slot]) {
                AddPlayer(u8Slot, strShort, strName, u8Team);
                return true;
            }
        }
        return false;
    }
    void RemoveShip(uint8_t u8Slot) override { m_Arena.m_pSlots[u8Slot] = nullptr; }
    void RespawnShip(uint8_t u8Slot, const plat::Vec3& position) override {
        CShip& ship = *m_Arena.m_pSlots[u8Slot];
        ship.Spawn();
        ship.SetPosition(&position);
        ship.UpdateMatrix();
    }
    uint8_t GetWinner() override { return m_u8Winner; }
    void SetWinner(uint8_t u8Winner) override { m_u8Winner = u8Winner; }
    uint8_t GetSlotValue(uint8_t u8Slot) override { return m_SlotValues[u8Slot]; }
    void SetSlotValue(uint8_t u8Slot, uint8_t u8Value) override { m_SlotValues[u8Slot] = u8Value; }
    void InfoLine(const std::string& strLine) override { m_Lines.push_back(strLine); }
    void CharacterLine(int32_t s32Character, const std::string& strSpeaker, const std::string& strLine) override {
        m_Lines.push_back(std::to_string(s32Character) + " " + strSpeaker + ": " + strLine);
    }
    void SetPilotSlot(uint8_t) override {}
    void ClearPilotSlot(uint8_t) override {}
    void UpdatePilotSlots() override {}
    void ResetMeters() override {}
    void SetTeamScores(bool bTeam) override { m_bTeamScores = bTeam; }
    void RefillScoreList() override { ++m_iScoreRefills; }
    void ShowMatchResult() override {}
    void ToggleScoreList() override { m_bScoresShown = !m_bScoresShown; }
    bool IsChatOpen() override { return m_bChatOpen; }
    void OpenChat() override { m_bChatOpen = true; }
    void CloseChat() override { m_bChatOpen = false; }
    int32_t UpdateChat(std::string& strText) override {
        strText = m_strChatLine;
        return m_s32ChatResult;
    }
    void ShowSpecialMenu(int32_t s32Menu, bool) override { m_Menus.push_back(s32Menu); }
    bool IsMenuFading() override { return false; }
    void EndNetworkGame() override { ++m_iEnded; }

    TempDir m_LogDir;
    std::deque<CNetworkPilot> m_Pilots;
    std::vector<int> m_PeerEnds;
    std::vector<std::string> m_Lines;
    std::vector<int32_t> m_Menus;
    std::map<uint8_t, uint8_t> m_SlotValues;
    uint32_t m_u32LevelStartMs = 0;
    int32_t m_s32LevelState = -1;
    uint8_t m_u8Winner = 255;
    bool m_bTeamScores = false;
    bool m_bScoresShown = false;
    bool m_bChatOpen = false;
    std::string m_strChatLine;
    int32_t m_s32ChatResult = 0;
    int m_iStarted = 0;
    int m_iScoreRefills = 0;
    int m_iEnded = 0;
};
