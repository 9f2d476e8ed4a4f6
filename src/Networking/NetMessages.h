#pragma once
#include <cstddef>
#include <cstdint>

// The message types of the game protocol: byte 0 of every message.
inline constexpr uint8_t NET_MSG_LOCAL_ID = 1;
inline constexpr uint8_t NET_MSG_ASSIGN_PLAYER_ID = 2;
inline constexpr uint8_t NET_MSG_PING = 3;
inline constexpr uint8_t NET_MSG_PONG = 4;
inline constexpr uint8_t NET_MSG_DISCONNECT = 5;
inline constexpr uint8_t NET_MSG_PLAYER_INFO = 7;
inline constexpr uint8_t NET_MSG_GAME_SETTINGS = 8;
inline constexpr uint8_t NET_MSG_CLIENT_READY = 9;
inline constexpr uint8_t NET_MSG_MATCH_RESULT = 10;
inline constexpr uint8_t NET_MSG_TIME_SYNC = 11;
inline constexpr uint8_t NET_MSG_CHAT = 12;
inline constexpr uint8_t NET_MSG_SHIP_INPUT = 13;
inline constexpr uint8_t NET_MSG_SHIP_STATES = 14;
inline constexpr uint8_t NET_MSG_SCORES = 15;
inline constexpr uint8_t NET_MSG_KILL = 16;
inline constexpr uint8_t NET_MSG_SPEED_INFO = 17;

// Bytes of one ship's record in a ship-state message.
inline constexpr size_t NET_SHIP_STATE_BYTES = 52;
// The longest message the length table allows, whatever its count bytes say:
// a score message counting 255 slots. Every receive buffer holds more than
// this, so a full buffer always starts with a whole message.
inline constexpr size_t NET_MAX_MESSAGE_BYTES = 3 + 2 * 255;

// The length of the message that starts at pData, of which uAvailable bytes
// have arrived: the whole length (which may be more than has arrived), 0 when
// too few bytes have arrived to tell, -1 for a type no peer sends (0, 6 and
// above 17), which makes the rest of the stream unreadable.
long NetMessageLength(const uint8_t* pData, size_t uAvailable);
