#pragma once
#include <cstdint>

#include "Networking/NetSocket.h"

// The id byte of a message: the host id in the high nibble, the player id
// in the low one.
inline uint8_t NetIdByte(uint8_t u8HostId, uint8_t u8PlayerId) {
    return static_cast<uint8_t>(u8HostId << 4 | (u8PlayerId & 0x0F));
}

// This copy's own id byte.
inline uint8_t NetOwnIdByte(const CNetSocket& socket) { return NetIdByte(socket.m_u8LocalId, socket.m_u8PlayerId); }

inline bool NetIsServer(const CNetSocket& socket) { return socket.m_bActive && socket.m_u8LocalId == 0; }
inline bool NetIsClient(const CNetSocket& socket) { return socket.m_bActive && socket.m_u8LocalId != 0; }
