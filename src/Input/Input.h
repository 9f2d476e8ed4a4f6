#pragma once
#include <cstdint>
#include <memory>

#include "Core/Config.h"
#include "Core/StdInterface.h"
#include "Platform/Input.h"

inline constexpr int NUM_KEYBOARD_KEYS = 256;
// Mouse history entries: buttons 1 to 8, then wheel up and wheel down.
inline constexpr int NUM_MOUSE_INPUTS = 10;
inline constexpr int MOUSE_WHEEL_UP = 8;
inline constexpr int MOUSE_WHEEL_DOWN = 9;
// The two Alt keys' and the two Shift keys' set-1 codes.
inline constexpr uint8_t KEY_LEFT_ALT = 0x38;
inline constexpr uint8_t KEY_RIGHT_ALT = 0xB8;
inline constexpr uint8_t KEY_LEFT_SHIFT = 0x2A;
inline constexpr uint8_t KEY_RIGHT_SHIFT = 0x36;

// Key history byte, rewritten at every update: 0x00 up, 0x10 just pressed,
// 0x11 held. A release is not kept.
inline constexpr uint8_t KEY_HISTORY_DOWN = 0x10;
inline constexpr uint8_t KEY_HISTORY_WAS_DOWN = 0x01;
inline bool IsNewPress(uint8_t u8History) {
    return (u8History & (KEY_HISTORY_DOWN | KEY_HISTORY_WAS_DOWN)) == KEY_HISTORY_DOWN;
}
inline uint8_t NextKeyHistory(uint8_t u8History, bool bDown) {
    return bDown ? static_cast<uint8_t>((u8History >> 4) | KEY_HISTORY_DOWN) : 0;
}

// A key's press: its set-1 code, and whether a Shift key was down as it
// went down.
struct KeyPress {
    uint8_t u8Code;
    uint8_t bShift;
};
// The last this many presses are kept, more than one update brings.
inline constexpr uint32_t KEY_PRESS_LOG_SIZE = 64;

class CKeyboard : public CStdInterface {
public:
    CKeyboard();
    ~CKeyboard() override;

    bool Reset() override;
    bool Release() override;

    bool Create(plat::InputSystem& system);
    // Reads the keys and rewrites the history; false, changing nothing, when
    // the keyboard cannot be read (the window is in the background). A key
    // that went down since the last update reads as just pressed, even when
    // it was let go again before this update, and each of its presses is
    // logged in the order they came.
    bool Update();
    // Press number u32Press (counted from 0 since the keyboard was made);
    // only the last KEY_PRESS_LOG_SIZE are kept.
    const KeyPress& Press(uint32_t u32Press) const { return m_Presses[u32Press % KEY_PRESS_LOG_SIZE]; }
    // The key reads as up until it is let go: the window took this press
    // for one of its own Alt chords, so nothing in the game sees it.
    void HoldBackUntilReleased(uint8_t u8Key) {
        m_bHeldBack[u8Key] = 1;
        ++m_u32ChordsTaken;
    }

    std::unique_ptr<plat::KeyboardDevice> m_pDID;
    uint8_t m_u8State[NUM_KEYBOARD_KEYS];
    uint8_t m_u8KeyHistory[NUM_KEYBOARD_KEYS];
    uint8_t m_bHeldBack[NUM_KEYBOARD_KEYS];
    // How many chord keys the window has taken: a key capture that saw
    // Alt go down knows by it whether Alt was a chord's or pressed alone.
    uint32_t m_u32ChordsTaken;
    // The presses so far; a text line types them in that order, however
    // many one frame holds.
    KeyPress m_Presses[KEY_PRESS_LOG_SIZE];
    uint32_t m_u32PressCount;
};

class CMouse : public CStdInterface {
public:
    CMouse();
    ~CMouse() override;

    bool Reset() override;
    bool Release() override;

    bool Create(plat::InputSystem& system);
    bool Update();

    std::unique_ptr<plat::MouseDevice> m_pDID;
    plat::MouseState m_MS;
    // A button that went down since the last update reads as just pressed,
    // even when it was let go again before this update.
    uint8_t m_u8History[NUM_MOUSE_INPUTS];
    // How many times each button went down since the last update (the
    // wheel's entries stay 0): a list's arrow steps once for every click.
    uint8_t m_u8Presses[NUM_MOUSE_INPUTS];
    int32_t m_s32MoveX;
    int32_t m_s32MoveY;
    int32_t m_s32Wheel;
    // Set when a failed re-acquire was logged; a mouse that stays away
    // (the window in the background) is logged once, not every frame.
    uint8_t m_bAcquireFailLogged;
};

// The keyboard and the mouse, read once per frame, and the 23 game-action
// bytes they drive through the key bindings.
class CInput : public CStdInterface {
public:
    CInput();
    ~CInput() override;

    bool Reset() override;
    bool Release() override;

    bool Create();
    // The next Create makes its devices on this system instead of the
    // window's: tests script the keys of a game that draws on a real window.
    void UseInputSystem(std::unique_ptr<plat::InputSystem> system) { m_pInjectedSystem = std::move(system); }
    // Both devices, then the action bytes. False, leaving the action bytes
    // as they were, when a device cannot be read.
    bool Update();
    // Both devices only: the key and button histories move on while the
    // action bytes keep theirs, for a text line that has the keyboard.
    bool UpdateDevices();
    // The presses and releases the devices hold for the next update are
    // dropped: a frame that reads no input (the menus paused under the help
    // screen) leaves nothing to act once it reads again.
    void DropPendingEvents();
    // 0x100 + the lowest newly pressed scan code, else 0x200 + the lowest
    // newly pressed mouse entry, else 0: a KeyBinding.
    uint16_t GetFirstPressed(bool bPoll);
    // The same, Alt aside: Alt opens the window's chords (Alt+S, Alt+Enter,
    // Alt+M), so a line waiting for any key would read on before the
    // chord's own key came down.
    uint16_t GetFirstPressedBesidesAlt();
    plat::InputSystem* GetInterface() const { return m_pDI.get(); }
    // A match's level moves in whole steps, and a frame may hold none of
    // them or several: between Begin and End the action bytes read as the
    // steps see them. A press made since the last step reads as fresh in
    // the next step only, a key still down as held in every later one.
    void BeginStepActions();
    void EndStepActions();
    // The next step starts from the bytes as they stand: nothing pressed in
    // the menus or during a pause is kept for it.
    void SyncStepActions();

    std::unique_ptr<plat::InputSystem> m_pDI;
    CKeyboard m_Keyboard;
    CMouse m_Mouse;
    KeyBindings m_KeyBindings;
    uint8_t m_u8Actions[GAME_ACTION_COUNT];
    // While set, every action byte reads 0 until some bound action is
    // pressed afresh, so a key held over a screen change does not act.
    uint8_t m_bWaitForNewPress;

private:
    void UpdateActions();
    uint16_t FirstPressed(bool bSkipAlt) const;

    uint8_t m_u8FrameActions[GAME_ACTION_COUNT];
    uint8_t m_u8StepActions[GAME_ACTION_COUNT];
    uint8_t m_bPressedSinceStep[GAME_ACTION_COUNT];

    std::unique_ptr<plat::InputSystem> m_pInjectedSystem;
};

extern CInput g_Input;
