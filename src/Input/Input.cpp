/*
 * Turns the state and events of keyboard and mouse into a history byte for each key, and those
 * into game actions through the key bindings. CInput makes the platform's input system first and
 * both devices from it, and gives them back in the opposite order. Each frame reads the devices
 * and then derives the actions. A game step swaps its own view into m_u8Actions with
 * BeginStepActions and restores the frame's with EndStepActions, so the same readers work in both.
 * Presses are remembered between steps, so that a short one is not lost.
 */
#include "Input/Input.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Core/Log.h"

CInput g_Input;

namespace {

// A byte of key history at an update: a key that went down since the last
// one is just pressed, whether or not it is still down (a press shorter than
// the frame, or a key let go and pressed again).
uint8_t HistoryAtUpdate(uint8_t u8History, bool bDown, bool bWentDown) {
    // A tap that is already over reads as down for this one update; the next goes by the state and
    // finds the key up.
    return bWentDown ? KEY_HISTORY_DOWN : NextKeyHistory(u8History, bDown);
}

bool IsShift(uint8_t u8Code) { return u8Code == KEY_LEFT_SHIFT || u8Code == KEY_RIGHT_SHIFT; }

// The keyboard and the mouse give their device back the same way.
template <class Device>
void ReleaseDevice(std::unique_ptr<Device>& device) {
    if (device) {
        device->Unacquire();
        device.reset();
    }
}

}  // namespace

CKeyboard::CKeyboard() { Reset(); }
CKeyboard::~CKeyboard() { Release(); }

bool CKeyboard::Reset() {
    // Frees the device without unacquiring it, which is why Release gives it back first and only
    // then comes here.
    m_pDID.reset();
    std::memset(m_u8State, 0, sizeof(m_u8State));
    std::memset(m_u8KeyHistory, 0, sizeof(m_u8KeyHistory));
    std::memset(m_bHeldBack, 0, sizeof(m_bHeldBack));
    m_u32ChordsTaken = 0;
    std::memset(m_Presses, 0, sizeof(m_Presses));
    m_u32PressCount = 0;
    return CStdInterface::Reset();
}

bool CKeyboard::Release() {
    if (m_bCreated) {
        ReleaseDevice(m_pDID);
    }
    Reset();
    return true;
}

bool CKeyboard::Create(plat::InputSystem& system) {
    if (m_bCreated) {
        return false;
    }
    Reset();
    m_pDID = system.CreateKeyboard();
    if (!m_pDID) {
        LOG_FAILED_CALL("g_Input.GetInterface( )->CreateDevice(GUID_SysKeyboard, &pDID_temp, NULL)",
                        plat::InputResult::Failed);
        return false;
    }
    m_bCreated = 1;
    m_bReady = 1;
    return true;
}

// Each failure returns before m_u8State and the histories are touched, so they keep what the last
// good update found.
bool CKeyboard::Update() {
    if (!m_pDID) {
        return false;
    }
    plat::KeyboardState state;
    plat::InputResult result = m_pDID->GetState(state);
    if (result == plat::InputResult::Lost) {
        // Still in the background: no line, this happens every frame.
        if (m_pDID->Acquire() != plat::InputResult::Ok) {
            return false;
        }
        result = m_pDID->GetState(state);
        if (result != plat::InputResult::Ok) {
            LOG_FAILED_CALL("m_pDID->GetDeviceState(NUM_KEYBOARD_KEYS, m_u8State)", result);
            return false;
        }
    } else if (result != plat::InputResult::Ok) {
        LOG_FAILED_CALL("m_pDID->GetDeviceState", result);
        return false;
    }
    plat::InputEvents events;
    // Without events the update goes on by the state alone: held keys still work, but a press
    // shorter than the frame is missed and the press log gets no entry.
    if (m_pDID->GetEvents(events) != plat::InputResult::Ok) events.count = 0;
    // Shift is followed through the events, so each press knows whether
    // it was shifted even when Shift went up again in the same frame.
    bool bShift[2] = {(m_u8State[KEY_LEFT_SHIFT] & plat::kInputDown) != 0,
                      (m_u8State[KEY_RIGHT_SHIFT] & plat::kInputDown) != 0};
    bool bWentDown[NUM_KEYBOARD_KEYS] = {};
    for (uint32_t e = 0; e < events.count; ++e) {
        const plat::InputEvent& event = events.events[e];
        // The window took this key for one of its chords.
        if (m_bHeldBack[event.code]) continue;
        // The comparison picks the slot, 0 for left and 1 for right. This stands before the test
        // for down because a release has to clear the slot too.
        if (IsShift(event.code)) bShift[event.code == KEY_RIGHT_SHIFT] = event.down;
        if (!event.down) continue;
        bWentDown[event.code] = true;
        // The count runs on and its remainder picks the slot, so once the log is full a new press
        // overwrites the oldest.
        m_Presses[m_u32PressCount++ % KEY_PRESS_LOG_SIZE] = {event.code, static_cast<uint8_t>(bShift[0] || bShift[1])};
    }
    // Must stay below the event loop, whose starting Shift state comes from the state of the last
    // update.
    std::memcpy(m_u8State, state.keys, sizeof(m_u8State));
    for (int i = 0; i < NUM_KEYBOARD_KEYS; ++i) {
        if (m_bHeldBack[i]) {
            // A held-back key reads as up for as long as it is really down. The first update that
            // finds it up lifts the hold, and from the next update on its presses count again.
            if (m_u8State[i] & plat::kInputDown) {
                m_u8State[i] = 0;
            } else {
                m_bHeldBack[i] = 0;
            }
        }
        m_u8KeyHistory[i] = HistoryAtUpdate(m_u8KeyHistory[i], (m_u8State[i] & plat::kInputDown) != 0, bWentDown[i]);
    }
    return true;
}

CMouse::CMouse() { Reset(); }
CMouse::~CMouse() { Release(); }

bool CMouse::Reset() {
    m_pDID.reset();
    m_MS = plat::MouseState{};
    std::memset(m_u8History, 0, sizeof(m_u8History));
    std::memset(m_u8Presses, 0, sizeof(m_u8Presses));
    m_s32MoveX = 0;
    m_s32MoveY = 0;
    m_s32Wheel = 0;
    m_bAcquireFailLogged = 0;
    return CStdInterface::Reset();
}

bool CMouse::Release() {
    if (m_bCreated) {
        ReleaseDevice(m_pDID);
    }
    Reset();
    return true;
}

bool CMouse::Create(plat::InputSystem& system) {
    if (m_bCreated) {
        // A second Create is refused and leaves the working device alone; Release has to come
        // first.
        return false;
    }
    Reset();
    m_pDID = system.CreateMouse();
    if (!m_pDID) {
        LOG_FAILED_CALL("g_Input.GetInterface( )->CreateDevice(GUID_SysMouse, &pDID_temp, NULL)",
                        plat::InputResult::Failed);
        return false;
    }
    m_bCreated = 1;
    m_bReady = 1;
    return true;
}

bool CMouse::Update() {
    if (!m_pDID) {
        return false;
    }
    plat::InputResult result = m_pDID->Poll();
    if (result == plat::InputResult::Lost) {
        result = m_pDID->Acquire();
        if (result != plat::InputResult::Ok) {
            // In the background this fails on every frame, so it is logged once and again only
            // after an Acquire has succeeded in between.
            if (!m_bAcquireFailLogged) {
                LOG_FAILED_CALL("m_pDID->Acquire( )", result);
                m_bAcquireFailLogged = 1;
            }
            return false;
        }
        m_bAcquireFailLogged = 0;
        result = m_pDID->Poll();
        if (result != plat::InputResult::Ok) {
            LOG_FAILED_CALL("m_pDID->Poll( )", result);
            return false;
        }
    } else if (result != plat::InputResult::Ok) {
        LOG_FAILED_CALL("m_pDID->GetDeviceState", result);
        return false;
    }
    plat::MouseState state;
    result = m_pDID->GetState(state);
    if (result != plat::InputResult::Ok) {
        LOG_FAILED_CALL("m_pDID->GetDeviceState(sizeof(DIMOUSESTATE2), &m_MS)", result);
        return false;
    }
    // Taken over only after a good read, so a failed update leaves the last state in place.
    m_MS = state;
    plat::InputEvents events;
    if (m_pDID->GetEvents(events) != plat::InputResult::Ok) events.count = 0;
    std::memset(m_u8Presses, 0, sizeof(m_u8Presses));
    for (uint32_t e = 0; e < events.count; ++e) {
        const plat::InputEvent& event = events.events[e];
        // Counts each press, so two clicks within one frame are both seen. It stops at 255, since
        // wrapping to 0 would look like no press.
        if (event.down && event.code < plat::kMouseButtons && m_u8Presses[event.code] < UINT8_MAX) ++m_u8Presses[event.code];
    }
    for (int i = 0; i < plat::kMouseButtons; ++i) {
        m_u8History[i] = HistoryAtUpdate(m_u8History[i], (m_MS.buttons[i] & plat::kInputDown) != 0, m_u8Presses[i] > 0);
    }
    m_s32MoveX = m_MS.x;
    m_s32MoveY = m_MS.y;
    m_s32Wheel = m_MS.wheel;
    // The wheel has no button state, so the sign of its movement stands in for one: a movement of
    // 120 makes wheel up read as down and wheel down as up.
    m_u8History[MOUSE_WHEEL_UP] = NextKeyHistory(m_u8History[MOUSE_WHEEL_UP], m_s32Wheel > 0);
    m_u8History[MOUSE_WHEEL_DOWN] = NextKeyHistory(m_u8History[MOUSE_WHEEL_DOWN], m_s32Wheel < 0);
    return true;
}

CInput::CInput() { Reset(); }
CInput::~CInput() { Release(); }

bool CInput::Reset() {
    m_Keyboard.Reset();
    m_Mouse.Reset();
    m_pDI.reset();
    m_KeyBindings.fill(0);
    std::memset(m_u8Actions, 0, sizeof(m_u8Actions));
    std::memset(m_u8FrameActions, 0, sizeof(m_u8FrameActions));
    std::memset(m_u8StepActions, 0, sizeof(m_u8StepActions));
    std::memset(m_bPressedSinceStep, 0, sizeof(m_bPressedSinceStep));
    m_bWaitForNewPress = 0;
    return CStdInterface::Reset();
}

bool CInput::Release() {
    if (m_bCreated) {
        m_Keyboard.Release();
        m_Mouse.Release();
        m_pDI.reset();
    }
    // Resets the base alone: bindings and actions stay as they are until Reset or the next Create.
    CStdInterface::Reset();
    return true;
}

bool CInput::Create() {
    if (m_bCreated) {
        return false;
    }
    // This clears the key bindings too, so they have to be filled after Create, not before.
    Reset();
    // Reset leaves m_pInjectedSystem alone, so one set beforehand is still there. It is moved out,
    // so it serves a single Create.
    m_pDI = m_pInjectedSystem ? std::move(m_pInjectedSystem) : plat::CreateInputSystem();
    if (!m_pDI) {
        LOG_FAILED_CALL("DirectInput8Create( g_hInst, DIRECTINPUT_VERSION, IID_IDirectInput8, (void **)&m_pDI, NULL )",
                        plat::InputResult::Failed);
        return false;
    }
    // If the mouse fails, the keyboard has already been made, so both are released, and the system
    // they came from goes last.
    if (!m_Keyboard.Create(*m_pDI) || !m_Mouse.Create(*m_pDI)) {
        m_Keyboard.Release();
        m_Mouse.Release();
        m_pDI.reset();
        return false;
    }
    m_bCreated = 1;
    m_bReady = 1;
    return true;
}

bool CInput::Update() {
    if (!UpdateDevices()) {
        return false;
    }
    UpdateActions();
    return true;
}

// The mouse is not read when the keyboard fails. If only the mouse fails, the keyboard's histories
// have moved on, but Update leaves the actions as they were.
bool CInput::UpdateDevices() { return m_Keyboard.Update() && m_Mouse.Update(); }

// Reads the waiting events and throws them away, so that presses made before this call do not
// count at the next update. State and histories are not touched.
void CInput::DropPendingEvents() {
    plat::InputEvents dropped;
    if (m_Keyboard.m_pDID) m_Keyboard.m_pDID->GetEvents(dropped);
    if (m_Mouse.m_pDID) m_Mouse.m_pDID->GetEvents(dropped);
}

void CInput::UpdateActions() {
    for (size_t i = 0; i < GAME_ACTION_COUNT; ++i) {
        // A binding holds the device in its high byte and the code in its low byte: 0x0205 would
        // be code 5 on device 2.
        const uint8_t u8Code = m_KeyBindings[i] & 0xFF;
        const uint8_t u8Device = m_KeyBindings[i] >> 8;
        if (u8Device == KEY_DEVICE_KEYBOARD) {
            m_u8Actions[i] = m_Keyboard.m_u8KeyHistory[u8Code];
        } else if (u8Device == KEY_DEVICE_MOUSE && u8Code < NUM_MOUSE_INPUTS) {
            m_u8Actions[i] = m_Mouse.m_u8History[u8Code];
        }
    }
    // Keeps all actions at 0 until one of them is newly pressed, so a key still held from before
    // does nothing. That press frees all actions at once, the held ones included.
    if (m_bWaitForNewPress) {
        const bool bFresh = std::any_of(std::begin(m_u8Actions), std::end(m_u8Actions), IsNewPress);
        if (bFresh) {
            m_bWaitForNewPress = 0;
        } else {
            std::memset(m_u8Actions, 0, sizeof(m_u8Actions));
        }
    }
    for (size_t i = 0; i < GAME_ACTION_COUNT; ++i) {
        // Stays set over as many frames as pass before the next step, which takes and clears it.
        if (IsNewPress(m_u8Actions[i])) m_bPressedSinceStep[i] = 1;
    }
}

void CInput::BeginStepActions() {
    std::memcpy(m_u8FrameActions, m_u8Actions, sizeof(m_u8Actions));
    for (size_t i = 0; i < GAME_ACTION_COUNT; ++i) {
        const bool bDown = (m_u8FrameActions[i] & KEY_HISTORY_DOWN) != 0;
        // A key tapped and let go between two steps is no longer down, but the remembered press
        // makes it fresh for one step. A key that is down counts as fresh if the last step did not
        // have it down.
        const bool bFresh = m_bPressedSinceStep[i] || (bDown && !(m_u8StepActions[i] & KEY_HISTORY_DOWN));
        // The down bit alone means a new press, both bits a held key. When one frame runs two
        // steps, a press is new in the first and held in the second.
        m_u8StepActions[i] = bFresh ? KEY_HISTORY_DOWN : bDown ? KEY_HISTORY_DOWN | KEY_HISTORY_WAS_DOWN : 0;
        m_bPressedSinceStep[i] = 0;
    }
    std::memcpy(m_u8Actions, m_u8StepActions, sizeof(m_u8Actions));
}

// Has to follow each BeginStepActions before the next one, which would otherwise save the step's
// actions as the frame's.
void CInput::EndStepActions() { std::memcpy(m_u8Actions, m_u8FrameActions, sizeof(m_u8Actions)); }

// Treats the current actions as already seen by a step: a key that is down now reads as held in
// the next step, and presses remembered so far are dropped.
void CInput::SyncStepActions() {
    std::memcpy(m_u8StepActions, m_u8Actions, sizeof(m_u8Actions));
    std::memset(m_bPressedSinceStep, 0, sizeof(m_bPressedSinceStep));
}

uint16_t CInput::GetFirstPressed(bool bPoll) {
    // Polling refreshes the devices but not the actions. The answer 0 stands for a failed read as
    // well as for no press.
    if (bPoll && !UpdateDevices()) {
        return 0;
    }
    return FirstPressed(false);
}

uint16_t CInput::GetFirstPressedBesidesAlt() { return FirstPressed(true); }

// The keyboard comes before the mouse and low codes before high ones, so of several new presses
// only the first in that order is returned.
uint16_t CInput::FirstPressed(bool bSkipAlt) const {
    for (int i = 0; i < NUM_KEYBOARD_KEYS; ++i) {
        if (bSkipAlt && (i == KEY_LEFT_ALT || i == KEY_RIGHT_ALT)) continue;
        if (IsNewPress(m_Keyboard.m_u8KeyHistory[i])) {
            // Built like a key binding, device above code, so UpdateActions can take the value
            // apart again when it is stored as one.
            return static_cast<uint16_t>((KEY_DEVICE_KEYBOARD << 8) + i);
        }
    }
    for (int i = 0; i < NUM_MOUSE_INPUTS; ++i) {
        if (IsNewPress(m_Mouse.m_u8History[i])) {
            return static_cast<uint16_t>((KEY_DEVICE_MOUSE << 8) + i);
        }
    }
    return 0;
}
