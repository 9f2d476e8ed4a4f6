/*
 * Carries the network game over TCP for both roles: a server with one slot per client, or a client
 * whose only connection sits in slot 0. StartServer or ConnectToServer makes the socket active,
 * after which Poll flushes queued bytes, accepts clients and reads each connection into its slot's
 * buffer, from where whole messages go to the installed protocol. The protocol may close a host or
 * end the game from inside those calls, so the code checks m_bActive and the slot again after
 * them. Losses of a connection run through LoseHost, which tells the protocol first and then
 * closes one client or the client's whole game.
 */
#include "Networking/NetSocket.h"

#include <cerrno>
#include <cstring>

#include "Application/TestHooks.h"
#include "Core/Log.h"
#include "Core/Timer.h"
#include "Networking/NetMessageReader.h"
#include "Platform/Clock.h"
#include "Platform/StopSignals.h"

namespace {

// Stands in while no protocol is installed, so m_pProtocol can be called without a null test.
CNullNetProtocol g_NullNetProtocol;

}  // namespace

uint16_t GetNetPort() {
    const auto port = ReadHookNumber("QUORVEX_NET_PORT");
    // The range is tested on the wider number before the cast: 65536 would otherwise become port
    // 0. Values outside 1 to 65535 fall back to NET_PORT.
    if (port && *port >= 1 && *port <= 0xFFFF) return static_cast<uint16_t>(*port);
    return NET_PORT;
}

CNetSocket::CNetSocket()
    : m_u8LocalId(NET_NO_ID),
      m_u8FreeHostId(NET_NO_ID),
      m_u8ClientCount(0),
      m_ListenSocket(plat::kNoSocket),
      m_u8PlayerId(NET_NO_ID),
      m_u8SendBuffer{},
      m_bActive(0),
      m_pProtocol(&g_NullNetProtocol) {
    Reset();
}

CNetSocket::~CNetSocket() { Release(); }

// Forgets the listening socket without closing it, which is why Release closes it before coming
// here. The slots' sockets are closed by ClearSlots. The installed protocol is left alone.
bool CNetSocket::Reset() {
    CStdInterface::Reset();
    m_u8LocalId = NET_NO_ID;
    m_u8FreeHostId = NET_NO_ID;
    m_u8PlayerId = NET_NO_ID;
    m_u8ClientCount = 0;
    m_ListenSocket = plat::kNoSocket;
    m_bActive = 0;
    ClearSlots();
    return false;
}

bool CNetSocket::Release() {
    // Remembered before Reset runs, because the return value tells whether there was anything to
    // release.
    const bool wasCreated = m_bCreated != 0;
    if (wasCreated) {
        plat::CloseSocket(m_ListenSocket);
        m_ListenSocket = plat::kNoSocket;
        ClearSlots();
    }
    Reset();
    return wasCreated;
}

bool CNetSocket::Init() {
    if (m_bCreated) return false;
    Reset();
    m_bReady = 1;
    m_bCreated = 1;
    return true;
}

void CNetSocket::SetProtocol(INetProtocol* pProtocol) {
    // The pointer is stored, not owned: the protocol must outlive its use here or be replaced
    // first.
    m_pProtocol = pProtocol ? pProtocol : &g_NullNetProtocol;
}

uint32_t CNetSocket::NowMs() { return g_Timer.GetElapsedMs(); }

// Opens, binds and listens in turn. Until CreateTCPServer succeeds the open socket belongs to this
// method, which closes it on each failure; afterwards it belongs to m_ListenSocket.
int CNetSocket::StartServer(uint16_t u16Port) {
    const plat::Socket s = plat::OpenTcpSocket();
    if (s == plat::kNoSocket) return -1;
    if (!plat::BindAnyAddress(s, u16Port)) {
        g_NetServerLog.Write("Unable to bind port " + std::to_string(u16Port));
        plat::CloseSocket(s);
        return -1;
    }
    // The server is host 0 and player 0. Both ids are put back to NET_NO_ID if listening fails, so
    // that a failed start does not leave this copy acting as the server.
    m_u8LocalId = 0;
    m_u8PlayerId = 0;
    if (CreateTCPServer(s) != 0) {
        plat::CloseSocket(s);
        m_u8LocalId = NET_NO_ID;
        m_u8PlayerId = NET_NO_ID;
        return -1;
    }
    g_NetServerLog.Write("Server listening on port " + std::to_string(u16Port));
    return 0;
}

int CNetSocket::CreateTCPServer(plat::Socket s) {
    if (!plat::ListenOn(s, NET_LISTEN_BACKLOG)) {
        const int error = errno;
        // A failure without an errno still has to differ from 0, which means success to
        // StartServer.
        return error != 0 ? error : -1;
    }
    m_ListenSocket = s;
    m_bActive = 1;
    // The server's own slot counts as connected though it has no socket. That keeps FindFreeHostId
    // from giving id 0 to a client, while Send and Receive leave the slot alone.
    m_Slots[0].m_bConnected = 1;
    return 0;
}

// Connects, fills slot 0 and then blocks until the server has sent the host id. m_bActive is set
// only after that, so Poll does nothing on a half-made connection; a failed wait empties slot 0
// again.
int CNetSocket::ConnectToServer(const std::string& strAddress, uint16_t u16Port) {
    plat::SocketAddress address;
    const plat::Socket s = plat::ConnectTcp(strAddress, u16Port, NET_CONNECT_TIMEOUT_MS, &address);
    if (s == plat::kNoSocket) {
        g_NetClientLog.Write("Unable to reach " + strAddress);
        return -1;
    }
    NetHostSlot& server = m_Slots[0];
    server.m_Socket = s;
    server.m_Address = address;
    server.m_i32AddressLength = 16;
    server.m_bConnected = 1;
    server.m_bNonBlocking = 1;
    ++m_u8ClientCount;

    if (!WaitForLocalId()) {
        g_NetClientLog.Write("No host id from " + strAddress);
        CloseSocketOf(server);
        m_u8ClientCount = 0;
        return -1;
    }
    m_bActive = 1;
    FindFreeHostId();
    m_pProtocol->InfoLine("Successfully connected to " + strAddress + " (You are network host " +
                          std::to_string(m_u8LocalId) + ")");
    // Silence is counted from now. With the zero of an empty slot, a game clock already past
    // NET_SILENCE_LIMIT_MS would make DropSilentHosts drop the server before its first message.
    const uint32_t now = NowMs();
    m_Slots[m_u8LocalId].m_u32LastReceiveMs = now;
    server.m_u32LastReceiveMs = now;
    return 0;
}

// The server's first message gives this copy its host id. Only those two
// bytes are read here; what the server sends after them waits for the poll.
// Each step waits 1 ms for data and sleeps 1 ms, so the wait ends on the real
// clock and on a test's fake one alike.
bool CNetSocket::WaitForLocalId() {
    NetHostSlot& server = m_Slots[0];
    const uint32_t start = plat::TimeMs();
    while (plat::TimeMs() - start < NET_LOCAL_ID_WAIT_MS) {
        // A game asked to end gives up the join at once; its main loop
        // then ends it in order.
        if (const int signal = plat::StopSignal(); signal != 0) {
            g_Log.Write(std::string(plat::StopSignalName(signal)) + " received while waiting for the host's id");
            return false;
        }
        if (plat::WaitReadable(server.m_Socket, 1) != 0) {
            const long got = plat::ReceiveSome(server.m_Socket,
                                               server.m_u8ReceiveBuffer + server.m_uReceived,
                                               2 - server.m_uReceived);
            if (got == 0 || got == plat::kSocketError) return false;
            if (got > 0) server.m_uReceived += static_cast<size_t>(got);
            if (server.m_uReceived == 2) {
                const uint8_t type = server.m_u8ReceiveBuffer[0];
                // The id travels in the high four bits: a byte of 0x30 gives host 3.
                const uint8_t id = server.m_u8ReceiveBuffer[1] >> 4;
                // The two bytes are used up here, so the first poll must start with an empty
                // buffer or it would parse them again.
                server.m_uReceived = 0;
                // Id 0 is the server's own, and 8 to 15 fit in four bits but would index past the
                // slot table.
                if (type != NET_MSG_LOCAL_ID || id < 1 || id >= NET_MAX_HOSTS) {
                    g_Log.Write("Dropped network host 0: bad message " + std::to_string(type));
                    return false;
                }
                m_u8LocalId = id;
                return true;
            }
        }
        plat::SleepMs(1);
    }
    return false;
}

// Takes at most one client per call. The slot is filled and marked connected before anything is
// sent, since Send refuses an unconnected slot.
void CNetSocket::AcceptConnection() {
    if (m_ListenSocket == plat::kNoSocket) return;
    // A client is taken from the listen queue only when it can have an id;
    // otherwise it waits there.
    if (FindFreeHostId() == NET_NO_ID) return;
    plat::SocketAddress peer;
    const plat::Socket s = plat::AcceptClient(m_ListenSocket, &peer);
    if (s == plat::kNoSocket) return;

    m_pProtocol->InfoLine("Trying to accept connection");
    // Kept in a local because m_u8FreeHostId is shared and changes whenever FindFreeHostId runs,
    // which the protocol can cause by closing a host.
    const uint8_t id = m_u8FreeHostId;
    NetHostSlot& slot = m_Slots[id];
    slot.m_bNonBlocking = 1;
    slot.m_Socket = s;
    slot.m_Address = peer;
    slot.m_i32AddressLength = 16;
    slot.m_bConnected = 1;
    ++m_u8ClientCount;
    // Must go out before ClientAccepted lets the protocol send: the joining copy takes the first
    // two bytes of the stream as its id. It reads m_u8FreeHostId, so that must still name the new
    // client.
    SendLocalId();
    m_pProtocol->ClientAccepted(id);
    // The protocol may have turned the client away, and the emptied slot must not be given times
    // again.
    if (!StillConnected(id)) return;
    slot.m_u32LastShipStateSendMs = NowMs();
    slot.m_u32LastReceiveMs = slot.m_u32LastShipStateSendMs;
    slot.m_fLastInputSeconds = g_Timer.GetElapsedSeconds();
    m_pProtocol->InfoLine("Connection accepted from " + plat::AddressText(peer) + " (Host " +
                          std::to_string(id) + ")");
}

void CNetSocket::SendLocalId() {
    // Host 3 is sent as 0x30, which WaitForLocalId shifts back down.
    const uint8_t message[2] = {NET_MSG_LOCAL_ID, static_cast<uint8_t>(m_u8FreeHostId << 4)};
    Send(m_u8FreeHostId, message, sizeof(message));
}

// Picks the lowest unconnected slot other than this copy's own id, and stores it as well as
// returning it. NET_NO_ID means all are taken.
uint8_t CNetSocket::FindFreeHostId() {
    m_u8FreeHostId = NET_NO_ID;
    for (uint8_t id = 0; id < NET_MAX_HOSTS; ++id) {
        if (!m_Slots[id].m_bConnected && id != m_u8LocalId) {
            m_u8FreeHostId = id;
            break;
        }
    }
    return m_u8FreeHostId;
}

// Sends what the socket takes and queues the rest, yet returns the full length either way: of 1000
// bytes with 600 taken, 400 wait and the result is 1000. The slot is never closed here, so callers
// can go on using it after a -1.
long CNetSocket::Send(uint8_t u8HostId, const void* pData, size_t uLength) {
    if (u8HostId >= NET_MAX_HOSTS || u8HostId == m_u8LocalId) return -1;
    NetHostSlot& slot = m_Slots[u8HostId];
    if (!slot.m_bConnected || slot.m_Socket == plat::kNoSocket || slot.m_bSendQueueFull) return -1;
    const uint8_t* bytes = static_cast<const uint8_t*>(pData);
    size_t sent = 0;
    // Anything already waiting goes first, so the stream keeps its order.
    if (slot.m_SendQueue.empty()) {
        const long result = plat::SendSome(slot.m_Socket, bytes, uLength);
        // A failed connection shows at the next receive, which closes it.
        if (result < 0) return -1;
        sent = static_cast<size_t>(result);
    }
    slot.m_SendQueue.insert(slot.m_SendQueue.end(), bytes + sent, bytes + uLength);
    // Exactly 65536 waiting bytes are still allowed; one more overflows. The queue is then thrown
    // away, which leaves a gap in the stream, so the flag blocks further sends until Poll drops
    // the host.
    if (slot.m_SendQueue.size() > NET_SEND_QUEUE_LIMIT) {
        slot.m_SendQueue.clear();
        slot.m_SendQueue.shrink_to_fit();
        slot.m_bSendQueueFull = 1;
        return -1;
    }
    return static_cast<long>(uLength);
}

// On a client u8LeaveOut has no effect. On the server, NET_NO_ID leaves nobody out, since no slot
// has that id.
void CNetSocket::Broadcast(const void* pData, size_t uLength, uint8_t u8LeaveOut) {
    if (m_u8LocalId != 0) {
        Send(0, pData, uLength);
        return;
    }
    for (uint8_t id = 1; id < NET_MAX_HOSTS; ++id) {
        if (id != u8LeaveOut && m_Slots[id].m_bConnected) Send(id, pData, uLength);
    }
}

void CNetSocket::FlushSendQueue(NetHostSlot& slot) {
    if (slot.m_SendQueue.empty() || slot.m_Socket == plat::kNoSocket) return;
    const long sent = plat::SendSome(slot.m_Socket, slot.m_SendQueue.data(), slot.m_SendQueue.size());
    // Only the part the socket took is removed; the rest keeps its place at the front. An error
    // leaves the queue as it is, and the connection's failure is dealt with in Receive.
    if (sent > 0) slot.m_SendQueue.erase(slot.m_SendQueue.begin(), slot.m_SendQueue.begin() + sent);
}

void CNetSocket::FlushSendQueues() {
    for (NetHostSlot& slot : m_Slots) {
        if (slot.m_bConnected) FlushSendQueue(slot);
    }
}

void CNetSocket::Poll(bool bAccept) {
    if (!m_bActive) return;
    FlushSendQueues();
    // Queue overflows are settled before any receiving. The loop tests m_bActive each time because
    // losing a host can end the whole game.
    for (uint8_t id = 0; id < NET_MAX_HOSTS && m_bActive; ++id) {
        if (m_Slots[id].m_bConnected && m_Slots[id].m_bSendQueueFull) {
            g_Log.Write("Dropped network host " + std::to_string(id) + ": send queue full");
            LoseHost(id, NetHostLoss::QueueFull);
        }
    }
    if (!m_bActive) return;
    if (m_u8LocalId != 0) {
        Receive(0);
        return;
    }
    if (bAccept && m_u8ClientCount < NET_MAX_CLIENTS) AcceptConnection();
    for (uint8_t id = 1; id < NET_MAX_HOSTS && m_bActive; ++id) Receive(id);
}

void CNetSocket::Receive(uint8_t u8HostId) {
    NetHostSlot& slot = m_Slots[u8HostId];
    // A copy that stood still a while finds more waiting than one buffer
    // holds: all of it is read now, before the steps it belongs to. A peer
    // that sends without end still lets the frame go on.
    for (int read = 0; read < NET_RECEIVES_PER_POLL; ++read) {
        if (!slot.m_bConnected || slot.m_Socket == plat::kNoSocket) return;
        const int ready = plat::WaitReadable(slot.m_Socket, 0);
        if (ready == 0) return;
        // Room left behind the partial message kept from last time. It stays above zero because
        // the buffer is larger than NET_MAX_MESSAGE_BYTES, provided that no message length exceeds
        // that limit.
        const size_t room = sizeof(slot.m_u8ReceiveBuffer) - slot.m_uReceived;
        const long got = ready < 0 ? plat::kSocketError
                                   : plat::ReceiveSome(slot.m_Socket, slot.m_u8ReceiveBuffer + slot.m_uReceived, room);
        if (got == plat::kSocketWouldBlock) return;
        // Zero is the peer's orderly close and a negative value an error; both end the connection.
        if (got <= 0) {
            (m_u8LocalId == 0 ? g_NetServerLog : g_NetClientLog)
                .Write("Connection to host " + std::to_string(u8HostId) + " lost");
            LoseHost(u8HostId, NetHostLoss::Closed);
            return;
        }
        slot.m_uReceived += static_cast<size_t>(got);
        DispatchReceived(u8HostId);
        // A read that did not fill the room has emptied the socket for now. With 100 bytes kept,
        // room is 8096: a read of 500 ends the loop, while one of 8096 goes round again.
        if (static_cast<size_t>(got) < room || !StillConnected(u8HostId)) return;
    }
}

// Hands every whole message in the slot's buffer to the protocol and keeps
// the partial tail for the next receive.
void CNetSocket::DispatchReceived(uint8_t u8HostId) {
    NetHostSlot& slot = m_Slots[u8HostId];
    size_t offset = 0;
    while (offset < slot.m_uReceived) {
        const uint8_t* message = slot.m_u8ReceiveBuffer + offset;
        const size_t available = slot.m_uReceived - offset;
        const long length = NetMessageLength(message, available);
        // Below zero marks a message that cannot be valid. Zero is treated like a message that is
        // still incomplete and waits for more bytes.
        if (length < 0) {
            DropForBadMessage(u8HostId, message[0]);
            return;
        }
        if (length == 0 || static_cast<size_t>(length) > available) break;
        CNetMessageReader reader(message, static_cast<size_t>(length));
        const bool good = m_pProtocol->HandleMessage(u8HostId, reader) && !reader.IsBad();
        // The protocol may have ended the game or closed this host; then the
        // slot is no longer ours to read.
        if (!StillConnected(u8HostId)) return;
        if (!good) {
            DropForBadMessage(u8HostId, message[0]);
            return;
        }
        // Read after the protocol, which may have set the game clock.
        slot.m_u32LastReceiveMs = NowMs();
        offset += static_cast<size_t>(length);
    }
    // The regions can overlap, hence memmove. With 10 bytes received and two messages of 4
    // handled, offset is 8: the last 2 bytes move to the front and m_uReceived becomes 2.
    std::memmove(slot.m_u8ReceiveBuffer, slot.m_u8ReceiveBuffer + offset, slot.m_uReceived - offset);
    slot.m_uReceived -= offset;
}

void CNetSocket::DropForBadMessage(uint8_t u8HostId, uint8_t u8Type) {
    g_Log.Write("Dropped network host " + std::to_string(u8HostId) + ": bad message " +
                std::to_string(u8Type));
    LoseHost(u8HostId, NetHostLoss::BadMessage);
}

// The protocol hears of the loss while the slot is still filled, so it can still look the host up.
// If it closes the host itself, nothing is left to do here.
void CNetSocket::LoseHost(uint8_t u8HostId, NetHostLoss loss) {
    m_pProtocol->HostLost(u8HostId, loss);
    if (!StillConnected(u8HostId)) return;
    // A notice is worth sending only on a connection that still carries one.
    const bool notify = loss == NetHostLoss::Silent || loss == NetHostLoss::BadMessage;
    if (m_u8LocalId == 0) {
        CloseHostSlot(u8HostId, notify, 0);
    } else {
        Disconnect(notify);
    }
}

void CNetSocket::DropSilentHosts() {
    const uint32_t now = NowMs();
    for (uint8_t id = 0; id < NET_MAX_HOSTS && m_bActive; ++id) {
        const NetHostSlot& slot = m_Slots[id];
        if (id == m_u8LocalId || !slot.m_bConnected) continue;
        // Unsigned subtraction stays right when the millisecond clock wraps: a last receive at
        // 4294967290 and now at 5 give 11. A host is dropped from 5000 ms on.
        if (now - slot.m_u32LastReceiveMs > NET_SILENCE_LIMIT_MS) LoseHost(id, NetHostLoss::Silent);
    }
}

void CNetSocket::SendDisconnectNotice(uint8_t u8HostId, uint8_t u8IdByte) {
    const uint8_t message[2] = {NET_MSG_DISCONNECT, u8IdByte};
    Send(u8HostId, message, sizeof(message));
}

// Gives queued bytes, such as a notice just sent, one last try before the close. Assigning a fresh
// slot also clears the receive buffer, the times and the queue-full flag, so the next host on this
// id inherits nothing.
void CNetSocket::CloseSocketOf(NetHostSlot& slot) {
    FlushSendQueue(slot);
    plat::CloseSocket(slot.m_Socket);
    slot = NetHostSlot{};
}

void CNetSocket::CloseHost(uint8_t u8HostId, bool bNotify) {
    // Does nothing on a client, for an id out of range or for a slot already empty, so closing the
    // same host twice counts it only once.
    if (m_u8LocalId != 0 || u8HostId >= NET_MAX_HOSTS || !m_Slots[u8HostId].m_bConnected) return;
    if (u8HostId == 0) {
        ShutdownAll();
        return;
    }
    CloseHostSlot(u8HostId, bNotify, 0);
}

// Dropping one client never waits; only the whole server's shutdown gives
// each notice its pause.
void CNetSocket::CloseHostSlot(uint8_t u8HostId, bool bNotify, uint32_t u32PauseMs) {
    if (bNotify) {
        SendDisconnectNotice(u8HostId, 0);
        if (u32PauseMs) plat::SleepMs(u32PauseMs);
    }
    CloseSocketOf(m_Slots[u8HostId]);
    g_NetServerLog.Write("Closed host " + std::to_string(u8HostId));
    if (m_u8ClientCount > 0) --m_u8ClientCount;
    // The id just freed may be lower than the stored one, so the choice is made anew.
    FindFreeHostId();
}

// Blocks for NET_DISCONNECT_PAUSE_MS per connected client: with seven clients, 2800 ms. A second
// call returns at once, because m_u8LocalId is no longer 0.
void CNetSocket::ShutdownAll() {
    if (m_u8LocalId != 0) return;
    for (uint8_t id = 1; id < NET_MAX_HOSTS; ++id) {
        if (m_Slots[id].m_bConnected) CloseHostSlot(id, true, NET_DISCONNECT_PAUSE_MS);
    }
    m_u8LocalId = NET_NO_ID;
    plat::CloseSocket(m_ListenSocket);
    m_ListenSocket = plat::kNoSocket;
    m_Slots[0].m_bConnected = 0;
    FindFreeHostId();
    m_bActive = 0;
    ClearSlots();
    m_pProtocol->ClearPlayerIdMap();
}

void CNetSocket::Disconnect(bool bNotify) {
    if (!m_bActive) return;
    if (m_u8LocalId == 0) {
        // The server's notices are the shutdown's, one to every client.
        ShutdownAll();
    } else {
        if (bNotify) {
            // Host id in the high four bits, player id in the low four: host 3 with player 2 gives
            // 0x32. Both ids must be read before they are reset below.
            SendDisconnectNotice(0, static_cast<uint8_t>(m_u8LocalId << 4 | (m_u8PlayerId & 0x0F)));
            plat::SleepMs(NET_DISCONNECT_PAUSE_MS);
        }
        CloseSocketOf(m_Slots[0]);
    }
    // Shared by both roles. After ShutdownAll much of this is already done, but m_u8PlayerId is
    // reset only here.
    ClearSlots();
    m_bActive = 0;
    m_u8LocalId = NET_NO_ID;
    m_u8PlayerId = NET_NO_ID;
    m_u8ClientCount = 0;
    m_pProtocol->ClearPlayerIdMap();
    FindFreeHostId();
}

// Every slot back to empty; a socket still open is closed without notice.
void CNetSocket::ClearSlots() {
    for (NetHostSlot& slot : m_Slots) {
        // Closed before the assignment below, which would otherwise lose the only handle to the
        // socket.
        plat::CloseSocket(slot.m_Socket);
        slot = NetHostSlot{};
    }
    std::memset(m_u8SendBuffer, 0, sizeof(m_u8SendBuffer));
}
