/*
 * Presses seen in any frame are latched per action until the next poll, which folds them into the
 * key history it reports.
 */
#include "Networking/NetPolledKeys.h"

#include <cstring>

#include "Input/Input.h"

void CNetPolledKeys::Reset() {
    std::memset(m_u8Polled, 0, sizeof(m_u8Polled));
    std::memset(m_bPressedSincePoll, 0, sizeof(m_bPressedSincePoll));
}

void CNetPolledKeys::FrameRead(const uint8_t* pu8Actions) {
    for (size_t i = 0; i < GAME_ACTION_COUNT; ++i) {
        if (IsNewPress(pu8Actions[i])) m_bPressedSincePoll[i] = 1;
    }
}

void CNetPolledKeys::Poll(const uint8_t* pu8Actions, uint8_t* pu8Polled) {
    for (size_t i = 0; i < GAME_ACTION_COUNT; ++i) {
        const bool bDown = (pu8Actions[i] & KEY_HISTORY_DOWN) != 0;
        // A key let go and pressed again between two polls was down at both; the latch makes its
        // earlier state count as up.
        const bool bWasDown = (m_u8Polled[i] & KEY_HISTORY_DOWN) != 0 && !m_bPressedSincePoll[i];
        m_u8Polled[i] = NextKeyHistory(bWasDown ? KEY_HISTORY_DOWN : 0, bDown);
        pu8Polled[i] = m_u8Polled[i];
    }
    std::memset(m_bPressedSincePoll, 0, sizeof(m_bPressedSincePoll));
}
