/*
 * Plays keyboard and mouse from a script held in memory. The setters of NullInputSystem write key,
 * button, movement and focus state into one Script, and the devices it creates hold the same
 * Script, so a change shows at their next read. A device must be acquired while the script is
 * focused before it can be read. Reading state leaves keys and buttons as they are, while events
 * and mouse movement are handed out once and then cleared.
 */
#include "Platform/InputNull.h"

namespace plat {
namespace {

using Script = NullInputSystem::Script;

// What the keyboard and the mouse share: acquisition that the script's
// focus takes away.
class NullDeviceBase {
protected:
    explicit NullDeviceBase(std::shared_ptr<Script> script) : m_pScript(std::move(script)) {}

    InputResult AcquireWith(uint32_t& counter) {
        // Counted before the focus check, so refused attempts show in the script's count too.
        ++counter;
        if (!m_pScript->focused) {
            return InputResult::Lost;
        }
        m_bAcquired = true;
        return InputResult::Ok;
    }
    InputResult TakeEvents(InputEvents& events, InputEvents& out) {
        if (!Readable()) {
            return InputResult::Lost;
        }
        out = events;
        // Resetting the count empties the queue, since Add writes at that index. The queue lives
        // in the script, so devices of the same kind share it and the first to read takes the
        // events.
        events.count = 0;
        return InputResult::Ok;
    }
    // Losing focus takes effect here, when a read or poll notices it; after that, focus alone is
    // not enough and Acquire must succeed again.
    bool Readable() {
        if (!m_pScript->focused) {
            m_bAcquired = false;
        }
        return m_bAcquired;
    }

    std::shared_ptr<Script> m_pScript;
    bool m_bAcquired = false;
};

class NullKeyboard : public KeyboardDevice, private NullDeviceBase {
public:
    explicit NullKeyboard(std::shared_ptr<Script> script) : NullDeviceBase(std::move(script)) {}
    InputResult Acquire() override { return AcquireWith(m_pScript->keyboardAcquires); }
    void Unacquire() override { m_bAcquired = false; }
    InputResult GetState(KeyboardState& out) override {
        if (!Readable()) {
            return InputResult::Lost;
        }
        out = m_pScript->keyboard;
        return InputResult::Ok;
    }
    InputResult GetEvents(InputEvents& out) override { return TakeEvents(m_pScript->keyEvents, out); }
};

class NullMouse : public MouseDevice, private NullDeviceBase {
public:
    explicit NullMouse(std::shared_ptr<Script> script) : NullDeviceBase(std::move(script)) {}
    InputResult Acquire() override { return AcquireWith(m_pScript->mouseAcquires); }
    void Unacquire() override { m_bAcquired = false; }
    InputResult Poll() override { return Readable() ? InputResult::Ok : InputResult::Lost; }
    InputResult GetState(MouseState& out) override {
        if (!Readable()) {
            return InputResult::Lost;
        }
        out = m_pScript->mouse;
        // Movement is relative: moves of 3 and 2 read as 5, and the next read gives 0. Buttons
        // keep their state.
        m_pScript->mouse.x = 0;
        m_pScript->mouse.y = 0;
        m_pScript->mouse.wheel = 0;
        return InputResult::Ok;
    }
    InputResult GetEvents(InputEvents& out) override { return TakeEvents(m_pScript->buttonEvents, out); }
};

}  // namespace

std::unique_ptr<KeyboardDevice> NullInputSystem::CreateKeyboard() {
    return std::make_unique<NullKeyboard>(m_pScript);
}

std::unique_ptr<MouseDevice> NullInputSystem::CreateMouse() {
    return std::make_unique<NullMouse>(m_pScript);
}

namespace {

// A byte of the state set down or up, and an event when that changed it
// while the window is in front.
void Change(uint8_t& state, uint8_t code, bool down, const Script& script, InputEvents& events) {
    const uint8_t now = down ? kInputDown : 0;
    // Setting a key down twice gives one event, not two.
    if (state == now) {
        return;
    }
    state = now;
    // Without focus the state still changes but no event is queued, so a later read can show a key
    // down that had no press.
    if (script.focused) {
        events.Add({code, down});
    }
}

}  // namespace

void NullInputSystem::SetKey(uint8_t scanCode, bool down) {
    Change(m_pScript->keyboard.keys[scanCode], scanCode, down, *m_pScript, m_pScript->keyEvents);
}

void NullInputSystem::SetButton(int button, bool down) {
    // Other button numbers are ignored; a scan code needs no such check, as its 8 bits cover
    // exactly the 256 keys.
    if (button >= 0 && button < kMouseButtons) {
        Change(m_pScript->mouse.buttons[button], static_cast<uint8_t>(button), down, *m_pScript, m_pScript->buttonEvents);
    }
}

void NullInputSystem::MoveMouse(int32_t dx, int32_t dy, int32_t wheel) {
    m_pScript->mouse.x += dx;
    m_pScript->mouse.y += dy;
    m_pScript->mouse.wheel += wheel;
}

// What came before the focus went is not the game's once it is back.
void NullInputSystem::SetFocused(bool focused) {
    m_pScript->focused = focused;
    if (!focused) {
        m_pScript->keyEvents.count = 0;
        m_pScript->buttonEvents.count = 0;
    }
}

}  // namespace plat
