#pragma once
#include "Platform/Input.h"

// Input devices that read a script instead of hardware: tests and headless
// runs set keys, buttons, movement and focus here, and the next read sees
// them. Each change of a key or button is also an event, so a key set down
// and up again between two reads is a press the game counts.
namespace plat {

class NullInputSystem : public InputSystem {
public:
    std::unique_ptr<KeyboardDevice> CreateKeyboard() override;
    std::unique_ptr<MouseDevice> CreateMouse() override;

    void SetKey(uint8_t scanCode, bool down);
    void SetButton(int button, bool down);
    // Movement is summed until the next mouse read takes it.
    void MoveMouse(int32_t dx, int32_t dy, int32_t wheel = 0);
    // Unfocused: every read and acquire reports Lost and the devices drop
    // their acquisition, as when the window goes to the background.
    void SetFocused(bool focused);

    struct Script {
        KeyboardState keyboard;
        MouseState mouse;
        bool focused = true;
        InputEvents keyEvents;
        InputEvents buttonEvents;
        uint32_t keyboardAcquires = 0;
        uint32_t mouseAcquires = 0;
    };
    const Script& State() const { return *m_pScript; }

private:
    std::shared_ptr<Script> m_pScript = std::make_shared<Script>();
};

}  // namespace plat
