/*
 * Finds where a message ends in a byte stream from its first few bytes. Byte 0 picks the rule: a
 * fixed length, a count byte times an item size, or flag bits. The other contents are not checked
 * here.
 */
#include "Networking/NetMessages.h"

#include <bit>

namespace {

// A message whose length follows from a count at uCountAt: uFixed bytes plus
// uPerItem for each counted item.
long CountedLength(const uint8_t* pData, size_t uAvailable, size_t uCountAt, size_t uFixed,
                   size_t uPerItem) {
    if (uAvailable <= uCountAt) return 0;
    // For scores the count is at byte 2, so a count of 8 gives 3 + 2 * 8 = 19 bytes.
    return static_cast<long>(uFixed + uPerItem * pData[uCountAt]);
}

}  // namespace

long NetMessageLength(const uint8_t* pData, size_t uAvailable) {
    if (uAvailable == 0) return 0;
    switch (pData[0]) {
    case NET_MSG_LOCAL_ID:
    case NET_MSG_ASSIGN_PLAYER_ID:
    case NET_MSG_PING:
    case NET_MSG_PONG:
    case NET_MSG_DISCONNECT:
    case NET_MSG_CLIENT_READY:
        return 2;
    case NET_MSG_PLAYER_INFO:
        return CountedLength(pData, uAvailable, 4, 5, 1);
    case NET_MSG_GAME_SETTINGS:
        return CountedLength(pData, uAvailable, 25, 28, 1);
    case NET_MSG_MATCH_RESULT:
        return CountedLength(pData, uAvailable, 3, 4, 1);
    case NET_MSG_TIME_SYNC:
        return 8;
    case NET_MSG_CHAT:
        return CountedLength(pData, uAvailable, 3, 4, 1);
    case NET_MSG_SHIP_INPUT: {
        if (uAvailable < 3) return 0;
        const uint8_t flags = pData[2];
        // The two top bits add 4 bytes each and the low six bits count single bytes: flags 0xC5
        // give 3 + 8 + 5 = 16.
        const long steering = ((flags & 0x80) ? 4 : 0) + ((flags & 0x40) ? 4 : 0);
        return 3 + steering + (flags & 0x3F);
    }
    case NET_MSG_SHIP_STATES: {
        if (uAvailable < 3) return 0;
        // One record follows for each set bit, so 0x05 gives 3 + 52 * 2 = 107 bytes.
        return static_cast<long>(3 + NET_SHIP_STATE_BYTES * std::popcount(pData[2]));
    }
    case NET_MSG_SCORES:
        return CountedLength(pData, uAvailable, 2, 3, 2);
    case NET_MSG_KILL:
        return 20;
    case NET_MSG_SPEED_INFO:
        return 12;
    default:
        return -1;
    }
}
