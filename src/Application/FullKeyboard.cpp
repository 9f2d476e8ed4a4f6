#include "Application/FullKeyboard.h"

#include <algorithm>

CFullKeyboard g_FullKeyboard;

namespace {

// Whether a key acts this frame: on its fresh press, then again each time
// it has been held past the repeat delay.
bool Acts(CFullKeyboard& keyboard, uint8_t u8Key) {
    if (!keyboard.IsHeld(u8Key) || keyboard.m_bTyped[u8Key] == KEY_SKIPPED) return false;
    if (keyboard.IsFreshPress(u8Key)) {
        keyboard.m_bTyped[u8Key] = KEY_TYPED;
        return true;
    }
    if (keyboard.m_fHoldTime[u8Key] > KEY_REPEAT_DELAY) {
        keyboard.m_fHoldTime[u8Key] = KEY_REPEAT_RESTART;
        return true;
    }
    return false;
}

}  // namespace

CFullKeyboard::CFullKeyboard() : m_pu8KeyHistory(nullptr) {
    Reset();
    static const char* const kDigitsShifted[] = {"!", "@", "#", "$", "%", "^", "&", "*", "(", ")"};
    static const char* const kDigits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    for (int i = 0; i < 10; ++i) KEYBOARD_CHARACTERS[0x02 + i] = {kDigits[i], kDigitsShifted[i]};
    // The letter rows of the set-1 layout.
    static const char* const kLower[] = {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p",
                                         "a", "s", "d", "f", "g", "h", "j", "k", "l",
                                         "z", "x", "c", "v", "b", "n", "m"};
    static const char* const kUpper[] = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P",
                                         "A", "S", "D", "F", "G", "H", "J", "K", "L",
                                         "Z", "X", "C", "V", "B", "N", "M"};
    const uint8_t rowStarts[] = {0x10, 0x1E, 0x2C};
    const int rowLengths[] = {10, 9, 7};
    int letter = 0;
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; i < rowLengths[row]; ++i, ++letter) {
            KEYBOARD_CHARACTERS[rowStarts[row] + i] = {kLower[letter], kUpper[letter]};
        }
    }
    KEYBOARD_CHARACTERS[0x28] = {"'", "\""};
    KEYBOARD_CHARACTERS[0x33] = {",", "<"};
    KEYBOARD_CHARACTERS[0x34] = {".", ">"};
    KEYBOARD_CHARACTERS[0x35] = {"/", "?"};
    KEYBOARD_CHARACTERS[0x39] = {" ", " "};
    // The keypad: digits without shift only, the point in both.
    const uint8_t keypad[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    static const char* const kKeypadDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int i = 0; i < 10; ++i) KEYBOARD_CHARACTERS[keypad[i]] = {kKeypadDigits[i], nullptr};
    KEYBOARD_CHARACTERS[0x53] = {".", "."};
}

bool CFullKeyboard::Reset() {
    m_fHoldTime.fill(0.0f);
    m_bTyped.fill(0);
    m_s32ActiveCount = 0;
    m_s32PendingReleases = 0;
    m_bCreated = 0;
    m_bReady = 0;
    return true;
}

void CFullKeyboard::Update(float fFrameSeconds) {
    if (m_s32ActiveCount <= 0 || !m_pu8KeyHistory) return;
    for (int i = 0; i < NUM_KEYBOARD_KEYS; ++i) {
        if (m_pu8KeyHistory[i] == 0) {
            m_fHoldTime[i] = 0.0f;
            m_bTyped[i] = 0;
        } else if (m_fHoldTime[i] < KEY_HOLD_LIMIT) {
            m_fHoldTime[i] += fFrameSeconds;
        }
    }
}

void CFullKeyboard::EndFrame() {
    if (m_s32ActiveCount <= 0) return;
    m_s32ActiveCount -= m_s32PendingReleases;
    m_s32PendingReleases = 0;
}

void CFullKeyboard::SkipHeldKeys() {
    for (int i = 0; i < NUM_KEYBOARD_KEYS; ++i)
        if (IsHeld(static_cast<uint8_t>(i))) m_bTyped[i] = KEY_SKIPPED;
}

int32_t EditTextLine(CFullKeyboard& keyboard, std::string& strLine, uint32_t& u32Cursor, uint32_t u32MaxLength) {
    u32Cursor = std::min<uint32_t>(u32Cursor, static_cast<uint32_t>(strLine.size()));
    const bool bShift = keyboard.IsHeld(KEY_CODE_LEFT_SHIFT) || keyboard.IsHeld(KEY_CODE_RIGHT_SHIFT);
    for (int key = 0; key < NUM_KEYBOARD_KEYS; ++key) {
        if (strLine.size() >= u32MaxLength) break;
        const KeyCharacters& chars = keyboard.KEYBOARD_CHARACTERS[key];
        const char* pszText = bShift ? chars.pszShifted : chars.pszPlain;
        if (!pszText || !Acts(keyboard, static_cast<uint8_t>(key))) continue;
        strLine.insert(u32Cursor, pszText);
        ++u32Cursor;
    }
    // Backspace wins over Delete; at the line's start it erases the
    // character after the cursor.
    if (Acts(keyboard, KEY_CODE_BACKSPACE)) {
        if (u32Cursor > 0) --u32Cursor;
        if (u32Cursor < strLine.size()) strLine.erase(u32Cursor, 1);
    } else if (Acts(keyboard, KEY_CODE_DELETE)) {
        if (u32Cursor < strLine.size()) strLine.erase(u32Cursor, 1);
    }
    const std::pair<uint8_t, int32_t> moves[] = {{KEY_CODE_ENTER, EDIT_TEXT_ENTER},
                                                 {KEY_CODE_LEFT, EDIT_TEXT_LEFT},
                                                 {KEY_CODE_RIGHT, EDIT_TEXT_RIGHT},
                                                 {KEY_CODE_DOWN, EDIT_TEXT_DOWN},
                                                 {KEY_CODE_UP, EDIT_TEXT_UP}};
    for (const auto& [u8Key, s32Result] : moves) {
        if (keyboard.IsFreshPress(u8Key)) {
            keyboard.m_bTyped[u8Key] = KEY_TYPED;
            return s32Result;
        }
    }
    return EDIT_TEXT_NOTHING;
}
