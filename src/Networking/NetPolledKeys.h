#pragma once
#include <cstddef>
#include <cstdint>

#include "Definitions/InputTables.h"

// The keys a client's poll reports. The client reads its keys in every
// frame but reports them only when the host has echoed its last batch, so
// the key history of the frames says too little: a key held since some
// frames before the echo reads as held, though the host never heard it go
// down. What the poll reports is the keys as the last frame read them, each
// one fresh when it went down since the last poll that could report it (so
// an EXTRA held over many polls acts once), held when it was down then too,
// and up when it is up now (a press let go before the echo is not sent).
class CNetPolledKeys {
public:
    void Reset();
    // Every frame, after the keys were read.
    void FrameRead(const uint8_t* pu8Actions);
    // The bytes to report now, from the frame's; they become the baseline
    // of the next poll.
    void Poll(const uint8_t* pu8Actions, uint8_t* pu8Polled);

private:
    uint8_t m_u8Polled[GAME_ACTION_COUNT] = {};
    uint8_t m_bPressedSincePoll[GAME_ACTION_COUNT] = {};
};
