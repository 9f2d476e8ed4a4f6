#pragma once
#include <cstdint>
#include <memory>

// Keyboard and mouse, read once per frame by the game: their state as it
// stands, and the presses and releases since the last read in the order
// they came, so a key let go again before the frame read it still counts.
// Both devices are only
// readable while the game's window has the keyboard focus: a read or an
// acquire while the window is in the background reports Lost, and the game
// acquires again once it is back in front.
namespace plat {

enum class InputResult : uint32_t {
    Ok = 0,
    Lost = 1,     // the window is not in front, or the device was not acquired
    Failed = 2,   // anything else
};

constexpr int kKeyboardStateSize = 256;
constexpr int kMouseButtons = 8;
constexpr uint8_t kInputDown = 0x80;  // a key or button byte with this bit set is down

// Set-1 scan code -> kInputDown when the key is down, 0 when up.
struct KeyboardState {
    uint8_t keys[kKeyboardStateSize] = {};
};

// Movement since the previous read; buttons left, right, middle, then the
// side buttons.
struct MouseState {
    int32_t x = 0;
    int32_t y = 0;
    int32_t wheel = 0;  // positive: turned away from the user
    uint8_t buttons[kMouseButtons] = {};
};

// One wheel notch, in the units the wheel movement counts in.
constexpr int32_t kWheelNotch = 120;

// A key (its set-1 code) or a mouse button (its game number) going down or
// up.
struct InputEvent {
    uint8_t code = 0;
    bool down = false;
};

// The events since the last read, oldest first. A device keeps this many
// between two reads and drops the later ones, as a frame that long has lost
// its player's input anyway.
constexpr uint32_t kInputBufferSize = 64;
struct InputEvents {
    InputEvent events[kInputBufferSize];
    uint32_t count = 0;
    void Add(const InputEvent& event) {
        if (count < kInputBufferSize) events[count++] = event;
    }
};

class KeyboardDevice {
public:
    virtual ~KeyboardDevice() = default;
    virtual InputResult Acquire() = 0;
    virtual void Unacquire() = 0;
    virtual InputResult GetState(KeyboardState& out) = 0;
    // The keys' events since the last call; what came while the window was
    // away is not the game's.
    virtual InputResult GetEvents(InputEvents& out) = 0;
};

class MouseDevice {
public:
    virtual ~MouseDevice() = default;
    virtual InputResult Acquire() = 0;
    virtual void Unacquire() = 0;
    // Checks that the device can be read now.
    virtual InputResult Poll() = 0;
    virtual InputResult GetState(MouseState& out) = 0;
    // The buttons' events, as the keyboard's.
    virtual InputResult GetEvents(InputEvents& out) = 0;
};

// Makes the two devices. The system must outlive the devices it made.
class InputSystem {
public:
    virtual ~InputSystem() = default;
    virtual std::unique_ptr<KeyboardDevice> CreateKeyboard() = 0;
    virtual std::unique_ptr<MouseDevice> CreateMouse() = 0;
};

// The SDL devices when SDL's video subsystem is running (the window service
// started it), otherwise the scripted null devices of InputNull.h.
std::unique_ptr<InputSystem> CreateInputSystem();
// Needs SDL video initialised; nothing when it is not.
std::unique_ptr<InputSystem> CreateSdlInputSystem();

}  // namespace plat
