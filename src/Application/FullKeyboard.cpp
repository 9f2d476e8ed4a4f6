#include "Application/FullKeyboard.h"

#include <algorithm>

CFullKeyboard g_FullKeyboard;

namespace {

// Whether a typed key, still held, repeats this frame: each time it has been
// held past the repeat delay.
bool Repeats(CFullKeyboard& keyboard, uint8_t u8Key) {
    if (!keyboard.IsHeld(u8Key) || keyboard.m_bTyped[u8Key] != KEY_TYPED) return false;
    if (keyboard.m_fHoldTime[u8Key] <= KEY_REPEAT_DELAY) return false;
    keyboard.m_fHoldTime[u8Key] = KEY_REPEAT_RESTART;
    return true;
}

// Backspace at the line's start erases the character after the cursor.
void EraseBack(std::string& strLine, uint32_t& u32Cursor) {
    if (u32Cursor > 0) --u32Cursor;
    if (u32Cursor < strLine.size()) strLine.erase(u32Cursor, 1);
}

void EraseAt(std::string& strLine, uint32_t u32Cursor) {
    if (u32Cursor < strLine.size()) strLine.erase(u32Cursor, 1);
}

void Insert(const char* pszText, std::string& strLine, uint32_t& u32Cursor, uint32_t u32MaxLength) {
    if (strLine.size() >= u32MaxLength) return;
    strLine.insert(u32Cursor, pszText);
    ++u32Cursor;
}

// What a move key gives; EDIT_TEXT_NOTHING for any other key.
int32_t MoveOf(uint8_t u8Key) {
    switch (u8Key) {
        case KEY_CODE_ENTER: return EDIT_TEXT_ENTER;
        case KEY_CODE_LEFT: return EDIT_TEXT_LEFT;
        case KEY_CODE_RIGHT: return EDIT_TEXT_RIGHT;
        case KEY_CODE_DOWN: return EDIT_TEXT_DOWN;
        case KEY_CODE_UP: return EDIT_TEXT_UP;
        default: return EDIT_TEXT_NOTHING;
    }
}

}  // namespace

CFullKeyboard::CFullKeyboard() : m_pKeys(nullptr) {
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
    m_u32NextPress = 0;
    m_bCreated = 0;
    m_bReady = 0;
    return true;
}

void CFullKeyboard::Update(float fFrameSeconds) {
    if (m_s32ActiveCount <= 0 || !m_pKeys) return;
    for (int i = 0; i < NUM_KEYBOARD_KEYS; ++i) {
        if (m_pKeys->m_u8KeyHistory[i] == 0) {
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
    if (!m_pKeys) return;
    m_u32NextPress = m_pKeys->m_u32PressCount;
}

const KeyPress* CFullKeyboard::TakePress() {
    if (!m_pKeys || m_u32NextPress == m_pKeys->m_u32PressCount) return nullptr;
    // Presses the log no longer holds are gone.
    if (m_pKeys->m_u32PressCount - m_u32NextPress > KEY_PRESS_LOG_SIZE)
        m_u32NextPress = m_pKeys->m_u32PressCount - KEY_PRESS_LOG_SIZE;
    return &m_pKeys->Press(m_u32NextPress++);
}

int32_t EditTextLine(CFullKeyboard& keyboard, std::string& strLine, uint32_t& u32Cursor, uint32_t u32MaxLength) {
    u32Cursor = std::min<uint32_t>(u32Cursor, static_cast<uint32_t>(strLine.size()));
    // Delete does nothing while Backspace is down: pressed together, they
    // act as Backspace alone.
    const bool bBackspaceDown = keyboard.IsHeld(KEY_CODE_BACKSPACE);
    // The held keys went down before any press still waiting.
    const bool bShift = keyboard.IsHeld(KEY_LEFT_SHIFT) || keyboard.IsHeld(KEY_RIGHT_SHIFT);
    for (int key = 0; key < NUM_KEYBOARD_KEYS; ++key) {
        const KeyCharacters& chars = keyboard.KEYBOARD_CHARACTERS[key];
        const char* pszText = bShift ? chars.pszShifted : chars.pszPlain;
        if (pszText && Repeats(keyboard, static_cast<uint8_t>(key)))
            Insert(pszText, strLine, u32Cursor, u32MaxLength);
    }
    if (Repeats(keyboard, KEY_CODE_BACKSPACE)) {
        EraseBack(strLine, u32Cursor);
    } else if (!bBackspaceDown && Repeats(keyboard, KEY_CODE_DELETE)) {
        EraseAt(strLine, u32Cursor);
    }
    while (const KeyPress* pPress = keyboard.TakePress()) {
        const uint8_t u8Key = pPress->u8Code;
        // Held from its press on, even when it was down before and let go
        // within the frame.
        keyboard.m_fHoldTime[u8Key] = 0.0f;
        keyboard.m_bTyped[u8Key] = 0;
        const KeyCharacters& chars = keyboard.KEYBOARD_CHARACTERS[u8Key];
        const char* pszText = pPress->bShift ? chars.pszShifted : chars.pszPlain;
        const int32_t s32Move = MoveOf(u8Key);
        if (!pszText && !s32Move && u8Key != KEY_CODE_BACKSPACE && u8Key != KEY_CODE_DELETE) continue;
        // Its repeats follow while it is held.
        keyboard.m_bTyped[u8Key] = KEY_TYPED;
        if (pszText) {
            Insert(pszText, strLine, u32Cursor, u32MaxLength);
        } else if (u8Key == KEY_CODE_BACKSPACE) {
            EraseBack(strLine, u32Cursor);
        } else if (u8Key == KEY_CODE_DELETE) {
            if (!bBackspaceDown) EraseAt(strLine, u32Cursor);
        } else {
            return s32Move;
        }
    }
    // A key that typed nothing as it went down (a keypad digit with Shift)
    // types once Shift is let go, if it is still held.
    for (int key = 0; key < NUM_KEYBOARD_KEYS; ++key) {
        const KeyCharacters& chars = keyboard.KEYBOARD_CHARACTERS[key];
        const char* pszText = bShift ? chars.pszShifted : chars.pszPlain;
        if (!pszText || !keyboard.IsHeld(static_cast<uint8_t>(key)) || keyboard.m_bTyped[key] != 0) continue;
        keyboard.m_bTyped[key] = KEY_TYPED;
        Insert(pszText, strLine, u32Cursor, u32MaxLength);
    }
    return EDIT_TEXT_NOTHING;
}
