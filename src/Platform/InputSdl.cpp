#include <SDL.h>

#include <atomic>

#include "Platform/InputNull.h"
#include "Platform/ScanCodes.h"

namespace plat {
namespace {

bool WindowInFront() { return SDL_GetKeyboardFocus() != nullptr; }

// Acquisition on SDL is only a promise that the window is in front; it is
// dropped as soon as the focus goes.
class SdlDeviceBase {
protected:
    InputResult AcquireNow() {
        m_bAcquired = WindowInFront();
        return m_bAcquired ? InputResult::Ok : InputResult::Lost;
    }
    bool Readable() {
        if (!WindowInFront()) {
            m_bAcquired = false;
        }
        return m_bAcquired;
    }
    bool m_bAcquired = false;
};

class SdlKeyboard : public KeyboardDevice, private SdlDeviceBase {
public:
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
};

// The game's button order: left, right, middle, then the side buttons. SDL
// numbers them left 1, middle 2, right 3, X1 4, X2 5 and further ones above.
constexpr int kSdlButtonOfGameButton[kMouseButtons] = {
    SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2, 6, 7, 8};

class SdlMouse : public MouseDevice, private SdlDeviceBase {
public:
    SdlMouse() { SDL_AddEventWatch(&SdlMouse::WatchWheel, this); }
    ~SdlMouse() override { SDL_DelEventWatch(&SdlMouse::WatchWheel, this); }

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

private:
    static int WatchWheel(void* self, SDL_Event* event) {
        if (event->type == SDL_MOUSEWHEEL) {
            int notches = event->wheel.y;
            if (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                notches = -notches;
            }
            static_cast<SdlMouse*>(self)->m_Wheel.fetch_add(notches * kWheelNotch);
        }
        return 1;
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
