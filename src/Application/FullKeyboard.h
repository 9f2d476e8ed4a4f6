#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "Core/StdInterface.h"
#include "Input/Input.h"

// Set-1 scan codes of the keys text entry reacts to.
inline constexpr uint8_t KEY_CODE_BACKSPACE = 0x0E;
inline constexpr uint8_t KEY_CODE_ENTER = 0x1C;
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
// text entry (the console, the HUD's chat line, the menus' text boxes).
// Users register through the active count; while it is 0 no key is timed.
// Each press is typed once, in the order the presses came, however short it
// was and however many came in one frame; a key held repeats.
class CFullKeyboard : public CStdInterface {
public:
    CFullKeyboard();

    bool Reset() override;

    // Times the held keys and forgets the released ones.
    void Update(float fFrameSeconds);
    // Users that stopped this frame leave the active count.
    void EndFrame();
    // The keys down now, and every press so far, type nothing: the key
    // that opened a text line is not typed into it, however long it is
    // held. A held key types once it was let go and pressed again.
    void SkipHeldKeys();
    // One more user of text entry, which starts with the keys down now
    // skipped.
    void BeginTyping() {
        ++m_s32ActiveCount;
        SkipHeldKeys();
    }
    // The oldest press not yet typed, taken; nullptr when there is none.
    const KeyPress* TakePress();

    bool IsHeld(uint8_t u8Key) const { return m_pKeys && (m_pKeys->m_u8KeyHistory[u8Key] & KEY_HISTORY_DOWN); }

    const CKeyboard* m_pKeys;
    std::array<float, NUM_KEYBOARD_KEYS> m_fHoldTime;
    std::array<uint8_t, NUM_KEYBOARD_KEYS> m_bTyped;
    int32_t m_s32ActiveCount;
    int32_t m_s32PendingReleases;
    // The keyboard's press count at the first press not yet typed.
    uint32_t m_u32NextPress;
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

// Types into the line at the cursor (up to u32MaxLength characters): the
// repeats of the keys held, then the presses since the last call in the
// order they came, with Backspace and Delete; the first press of Enter,
// Left, Right, Down or Up ends the call and is reported, and the presses
// after it are left for the next call. The cursor is kept inside the line.
int32_t EditTextLine(CFullKeyboard& keyboard, std::string& strLine, uint32_t& u32Cursor, uint32_t u32MaxLength);
