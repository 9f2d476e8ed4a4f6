#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "Core/StdInterface.h"
#include "Input/Input.h"

// Set-1 scan codes of the keys text entry reacts to.
inline constexpr uint8_t KEY_CODE_BACKSPACE = 0x0E;
inline constexpr uint8_t KEY_CODE_ENTER = 0x1C;
inline constexpr uint8_t KEY_CODE_LEFT_SHIFT = 0x2A;
inline constexpr uint8_t KEY_CODE_RIGHT_SHIFT = 0x36;
inline constexpr uint8_t KEY_CODE_GRAVE = 0x29;
inline constexpr uint8_t KEY_CODE_UP = 0xC8;
inline constexpr uint8_t KEY_CODE_LEFT = 0xCB;
inline constexpr uint8_t KEY_CODE_RIGHT = 0xCD;
inline constexpr uint8_t KEY_CODE_DOWN = 0xD0;
inline constexpr uint8_t KEY_CODE_DELETE = 0xD3;

// What a key types without and with shift; nullptr where it types nothing.
struct KeyCharacters {
    const char* pszPlain = nullptr;
    const char* pszShifted = nullptr;
};

// A key's typed flag: acted on (its repeats go on while it is held), or
// skipped, when it was down as typing began (no repeats until released).
inline constexpr uint8_t KEY_TYPED = 1;
inline constexpr uint8_t KEY_SKIPPED = 2;

// Hold times stop counting here.
inline constexpr float KEY_HOLD_LIMIT = 250.0f;
// A held key repeats after this long, then every REPEAT_DELAY - REPEAT_RESTART.
inline constexpr float KEY_REPEAT_DELAY = 0.5f;
inline constexpr float KEY_REPEAT_RESTART = 0.4f;

// Turns scan codes into typed characters with key repeat, for whoever wants
// text entry (the console, the HUD's chat line). Users register through the
// active count; while it is 0 no key is timed.
class CFullKeyboard : public CStdInterface {
public:
    CFullKeyboard();

    bool Reset() override;

    // Times the held keys and forgets the released ones.
    void Update(float fFrameSeconds);
    // Users that stopped this frame leave the active count.
    void EndFrame();
    // The keys down now type only after they were let go: the key that
    // opened a text line is not typed into it, however long it is held.
    void SkipHeldKeys();
    // One more user of text entry, which starts with the keys down now
    // skipped.
    void BeginTyping() {
        ++m_s32ActiveCount;
        SkipHeldKeys();
    }

    bool IsHeld(uint8_t u8Key) const { return m_pu8KeyHistory && (m_pu8KeyHistory[u8Key] & KEY_HISTORY_DOWN); }
    // Held and not yet acted on.
    bool IsFreshPress(uint8_t u8Key) const { return IsHeld(u8Key) && !m_bTyped[u8Key]; }

    const uint8_t* m_pu8KeyHistory;
    std::array<float, NUM_KEYBOARD_KEYS> m_fHoldTime;
    std::array<uint8_t, NUM_KEYBOARD_KEYS> m_bTyped;
    int32_t m_s32ActiveCount;
    int32_t m_s32PendingReleases;
    std::array<KeyCharacters, NUM_KEYBOARD_KEYS> KEYBOARD_CHARACTERS;
};

extern CFullKeyboard g_FullKeyboard;

// What EditTextLine saw besides typing.
enum EditTextResult : int32_t {
    EDIT_TEXT_NOTHING = 0,
    EDIT_TEXT_ENTER = 1,
    EDIT_TEXT_DOWN = 2,
    EDIT_TEXT_UP = 3,
    EDIT_TEXT_LEFT = 4,
    EDIT_TEXT_RIGHT = 5,
};

// Types the keys of this frame into the line at the cursor (up to
// u32MaxLength characters), with Backspace and Delete, and reports the first
// fresh press of Enter, Left, Right, Down or Up. The cursor is kept inside
// the line.
int32_t EditTextLine(CFullKeyboard& keyboard, std::string& strLine, uint32_t& u32Cursor, uint32_t u32MaxLength);
