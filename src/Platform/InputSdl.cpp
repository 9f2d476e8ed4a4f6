#include <SDL.h>

#include <atomic>
#include <mutex>

#include "Platform/InputNull.h"
#include "Platform/ScanCodes.h"

namespace plat {
namespace {

bool WindowInFront() { return SDL_GetKeyboardFocus() != nullptr; }

// Acquisition on SDL is only a promise that the window is in front; it is
// dropped as soon as the focus goes. Each device watches SDL's events as the
// window's pump takes them, and keeps its own in order until the game reads
// them: the state alone misses a key pressed and let go within one frame.
class SdlDeviceBase {
protected:
    SdlDeviceBase() = default;
    virtual ~SdlDeviceBase() = default;
    SdlDeviceBase(const SdlDeviceBase&) = delete;
    SdlDeviceBase& operator=(const SdlDeviceBase&) = delete;
    // Called by the finished device, so the watch never sees it half made
    // or half gone.
    void StartWatching() { SDL_AddEventWatch(&SdlDeviceBase::Watch, this); }
    void StopWatching() { SDL_DelEventWatch(&SdlDeviceBase::Watch, this); }

    InputResult AcquireNow() {
        m_bAcquired = WindowInFront();
        return m_bAcquired ? InputResult::Ok : InputResult::Lost;
    }
    // What came before the window went to the background is dropped with
    // the acquisition; the watch keeps nothing while it is away.
    bool Readable() {
        if (!WindowInFront()) {
            m_bAcquired = false;
            const std::lock_guard<std::mutex> lock(m_EventsLock);
            m_Events.count = 0;
        }
        return m_bAcquired;
    }
    InputResult TakeEvents(InputEvents& out) {
        if (!Readable()) {
            return InputResult::Lost;
        }
        const std::lock_guard<std::mutex> lock(m_EventsLock);
        out = m_Events;
        m_Events.count = 0;
        return InputResult::Ok;
    }
    // The device's own event of an SDL event; false for one it does not
    // keep.
    virtual bool EventOf(const SDL_Event& event, InputEvent& out) = 0;

    bool m_bAcquired = false;

private:
    // SDL may call a watch from any thread that pushes an event.
    static int Watch(void* self, SDL_Event* event) {
        auto* device = static_cast<SdlDeviceBase*>(self);
        InputEvent kept;
        if (device->EventOf(*event, kept) && WindowInFront()) {
            const std::lock_guard<std::mutex> lock(device->m_EventsLock);
            device->m_Events.Add(kept);
        }
        return 1;
    }

    std::mutex m_EventsLock;
    InputEvents m_Events;
};

class SdlKeyboard : public KeyboardDevice, private SdlDeviceBase {
public:
    SdlKeyboard() { StartWatching(); }
    ~SdlKeyboard() override { StopWatching(); }
    InputResult Acquire() override { return AcquireNow(); }
    void Unacquire() override { m_bAcquired = false; }
    InputResult GetState(KeyboardState& out) override {
        if (!Readable()) {
            return InputResult::Lost;
        }
        int count = 0;
        const Uint8* keys = SDL_GetKeyboardState(&count);
        out = KeyboardState{};
        for (int sdl = 0; sdl < count; ++sdl) {
            const uint8_t code = KeyCodeOfSdlScancode(sdl);
            if (keys[sdl] && code != 0) {
                out.keys[code] = kInputDown;
            }
        }
        return InputResult::Ok;
    }
    InputResult GetEvents(InputEvents& out) override { return TakeEvents(out); }

private:
    // A key's auto-repeat is no new press.
    bool EventOf(const SDL_Event& event, InputEvent& out) override {
        if ((event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) || event.key.repeat) {
            return false;
        }
        out.code = KeyCodeOfSdlScancode(event.key.keysym.scancode);
        out.down = event.type == SDL_KEYDOWN;
        return out.code != 0;
    }
};

// The game's button order: left, right, middle, then the side buttons. SDL
// numbers them left 1, middle 2, right 3, X1 4, X2 5 and further ones above.
constexpr int kSdlButtonOfGameButton[kMouseButtons] = {
    SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2, 6, 7, 8};

class SdlMouse : public MouseDevice, private SdlDeviceBase {
public:
    SdlMouse() { StartWatching(); }
    ~SdlMouse() override { StopWatching(); }
    InputResult Acquire() override {
        const InputResult result = AcquireNow();
        if (result == InputResult::Ok) {
            // Whatever moved while the game was in the background is not
            // the player's input to the game.
            SDL_GetRelativeMouseState(nullptr, nullptr);
            m_Wheel.store(0);
        }
        return result;
    }
    void Unacquire() override { m_bAcquired = false; }
    InputResult Poll() override { return Readable() ? InputResult::Ok : InputResult::Lost; }
    InputResult GetState(MouseState& out) override {
        if (!Readable()) {
            return InputResult::Lost;
        }
        int x = 0;
        int y = 0;
        const Uint32 buttons = SDL_GetRelativeMouseState(&x, &y);
        out = MouseState{};
        out.x = x;
        out.y = y;
        out.wheel = m_Wheel.exchange(0);
        for (int i = 0; i < kMouseButtons; ++i) {
            if (buttons & SDL_BUTTON(kSdlButtonOfGameButton[i])) {
                out.buttons[i] = kInputDown;
            }
        }
        return InputResult::Ok;
    }
    InputResult GetEvents(InputEvents& out) override { return TakeEvents(out); }

private:
    // The wheel is summed into the movement; the buttons are events.
    bool EventOf(const SDL_Event& event, InputEvent& out) override {
        if (event.type == SDL_MOUSEWHEEL) {
            int notches = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                notches = -notches;
            }
            m_Wheel.fetch_add(notches * kWheelNotch);
            return false;
        }
        if (event.type != SDL_MOUSEBUTTONDOWN && event.type != SDL_MOUSEBUTTONUP) {
            return false;
        }
        for (int i = 0; i < kMouseButtons; ++i) {
            if (kSdlButtonOfGameButton[i] == event.button.button) {
                out.code = static_cast<uint8_t>(i);
                out.down = event.type == SDL_MOUSEBUTTONDOWN;
                return true;
            }
        }
        return false;
    }

    std::atomic<int32_t> m_Wheel{0};
};

class SdlInputSystem : public InputSystem {
public:
    std::unique_ptr<KeyboardDevice> CreateKeyboard() override {
        return std::make_unique<SdlKeyboard>();
    }
    std::unique_ptr<MouseDevice> CreateMouse() override { return std::make_unique<SdlMouse>(); }
};

}  // namespace

std::unique_ptr<InputSystem> CreateSdlInputSystem() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return nullptr;
    }
    return std::make_unique<SdlInputSystem>();
}

std::unique_ptr<InputSystem> CreateInputSystem() {
    if (auto sdl = CreateSdlInputSystem()) {
        return sdl;
    }
    return std::make_unique<NullInputSystem>();
}

}  // namespace plat
