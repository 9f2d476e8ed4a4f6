#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/StdInterface.h"
#include "Networking/NetMessages.h"
#include "Networking/NetProtocol.h"
#include "Platform/Sockets.h"

// The TCP port for hosting and joining; QUORVEX_NET_PORT replaces it.
inline constexpr uint16_t NET_PORT = 7007;
inline constexpr uint8_t NET_MAX_HOSTS = 8;
inline constexpr uint8_t NET_MAX_CLIENTS = 7;
inline constexpr uint8_t NET_NO_ID = 255;
inline constexpr int NET_LISTEN_BACKLOG = 10;
inline constexpr size_t NET_BUFFER_BYTES = 8196;
inline constexpr uint32_t NET_CONNECT_TIMEOUT_MS = 10000;
inline constexpr uint32_t NET_LOCAL_ID_WAIT_MS = 3000;
inline constexpr uint32_t NET_DISCONNECT_PAUSE_MS = 400;
// A host heard nothing from for longer than this is dropped.
inline constexpr uint32_t NET_SILENCE_LIMIT_MS = 4999;
// What may wait for a peer that does not read before it is dropped.
inline constexpr size_t NET_SEND_QUEUE_LIMIT = 64 * 1024;
// The most buffers read from one peer in one poll: about half a megabyte,
// far more than seconds of a match send.
inline constexpr int NET_RECEIVES_PER_POLL = 64;

static_assert(NET_BUFFER_BYTES > NET_MAX_MESSAGE_BYTES);

// The port to host and join on: QUORVEX_NET_PORT when it names a port,
// else NET_PORT.
uint16_t GetNetPort();

// One host of the network game; the index of its slot is its host id.
struct NetHostSlot {
    plat::Socket m_Socket = plat::kNoSocket;
    plat::SocketAddress m_Address;
    int32_t m_i32AddressLength = 0;
    // Game-clock milliseconds; the protocol reads and writes them too.
    uint32_t m_u32LastShipStateSendMs = 0;
    uint32_t m_u32LastReceiveMs = 0;
    // Game-clock seconds of the connection and of the host's last input.
    float m_fLastInputSeconds = 0.0f;
    // On the server, the ship slot of this host's player.
    uint8_t m_u8ShipSlot = 0;
    uint8_t m_bConnected = 0;
    uint8_t m_bNonBlocking = 0;
    // What has come from the host and is not yet parsed: whole messages are
    // handed on, a partial one waits here for the rest.
    uint8_t m_u8ReceiveBuffer[NET_BUFFER_BYTES] = {};
    size_t m_uReceived = 0;
    // What the socket did not take yet, sent before anything new.
    std::vector<uint8_t> m_SendQueue;
    // The queue grew past its limit: the host is dropped at the next poll.
    uint8_t m_bSendQueueFull = 0;
};

// The transport of the network game: non-blocking TCP to up to eight hosts,
// polled once per frame. Host 0 is the server; a client keeps its
// connection to the server in slot 0. Every whole message that arrives goes
// to the installed protocol (INetProtocol).
class CNetSocket : public CStdInterface {
public:
    CNetSocket();
    ~CNetSocket() override;
    CNetSocket(const CNetSocket&) = delete;
    CNetSocket& operator=(const CNetSocket&) = delete;

    bool Reset() override;
    // Closes every socket without notice, then resets.
    bool Release() override;
    // False when already created.
    bool Init();

    // nullptr puts the null protocol back. The protocol stays installed
    // across Reset and Release.
    void SetProtocol(INetProtocol* pProtocol);

    // Hosting: 0, or -1 when the port cannot be bound or listened on.
    int StartServer(uint16_t u16Port);
    // Listens on the bound socket: 0, or the error value.
    int CreateTCPServer(plat::Socket s);
    // Joining: 0, or -1 when the server cannot be reached or does not give
    // this copy a host id in time.
    int ConnectToServer(const std::string& strAddress, uint16_t u16Port);

    // Sends to one host: what does not go out now is queued. The length, or
    // -1 when the host is not connected or its connection failed.
    long Send(uint8_t u8HostId, const void* pData, size_t uLength);
    // A client sends to the server; the server to every client but one.
    void Broadcast(const void* pData, size_t uLength, uint8_t u8LeaveOut);
    // Once per frame: send what is queued, drop hosts that stopped reading,
    // accept a waiting client (server, when bAccept) and receive from every
    // host. Stops as soon as the network game has ended.
    void Poll(bool bAccept);
    void Receive(uint8_t u8HostId);
    void AcceptConnection();
    void SendLocalId();
    uint8_t FindFreeHostId();
    // Drops hosts heard nothing from for over NET_SILENCE_LIMIT_MS: the
    // server each such client, a client the server.
    void DropSilentHosts();
    // Server: closes one client; a notice goes out first when bNotify, and
    // nothing waits for it. Host 0 shuts the whole server down.
    void CloseHost(uint8_t u8HostId, bool bNotify);
    // Server: notices to every client, each followed by a pause, then
    // everything closed.
    void ShutdownAll();
    // Leaves the network game (the server shuts down).
    void Disconnect(bool bNotify);
    void ClearSlots();

    // The game clock in milliseconds, by which every time of a slot counts.
    static uint32_t NowMs();

    NetHostSlot m_Slots[NET_MAX_HOSTS];
    uint8_t m_u8LocalId;
    uint8_t m_u8FreeHostId;
    uint8_t m_u8ClientCount;
    plat::Socket m_ListenSocket;
    uint8_t m_u8PlayerId;
    // Where the protocol builds each outgoing message.
    uint8_t m_u8SendBuffer[NET_BUFFER_BYTES];
    uint8_t m_bActive;

private:
    bool WaitForLocalId();
    void CloseHostSlot(uint8_t u8HostId, bool bNotify, uint32_t u32PauseMs);
    void CloseSocketOf(NetHostSlot& slot);
    void SendDisconnectNotice(uint8_t u8HostId, uint8_t u8IdByte);
    void FlushSendQueue(NetHostSlot& slot);
    void FlushSendQueues();
    void DispatchReceived(uint8_t u8HostId);
    void DropForBadMessage(uint8_t u8HostId, uint8_t u8Type);
    void LoseHost(uint8_t u8HostId, NetHostLoss loss);
    // The host slot that is still there after the protocol was called.
    bool StillConnected(uint8_t u8HostId) const { return m_bActive && m_Slots[u8HostId].m_bConnected; }

    INetProtocol* m_pProtocol;
};
