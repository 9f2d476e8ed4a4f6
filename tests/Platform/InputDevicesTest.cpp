/*
 * Checks the table that turns SDL scan codes into key codes, then the life cycle of input devices.
 * A device has to be acquired before it can be read, loses that state when focus goes, and stays
 * lost until it is acquired again. The null input system is driven by hand, so key, button and
 * movement values can be followed from the setter to the device's GetState. The SDL-backed system
 * is tried on SDL's dummy video driver, where no window holds the focus.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Platform/InputNull.h"
#include "Platform/ScanCodes.h"

namespace {

TEST(ScanCodeTest, MapsSdlKeysToTheirSetOneCodes) {
    const std::pair<SDL_Scancode, int> cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},    {SDL_SCANCODE_BACKSPACE, 14},  {SDL_SCANCODE_A, 30},
        {SDL_SCANCODE_GRAVE, 41},    {SDL_SCANCODE_CAPSLOCK, 58},   {SDL_SCANCODE_NUMLOCKCLEAR, 69},
        {SDL_SCANCODE_SCROLLLOCK, 70}, {SDL_SCANCODE_KP_0, 82},     {SDL_SCANCODE_F11, 87},
        {SDL_SCANCODE_F15, 102},     {SDL_SCANCODE_KP_ENTER, 156},  {SDL_SCANCODE_RCTRL, 157},
        {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_RALT, 184},    {SDL_SCANCODE_PAUSE, 197},
        {SDL_SCANCODE_HOME, 199},    {SDL_SCANCODE_UP, 200},        {SDL_SCANCODE_LEFT, 203},
        {SDL_SCANCODE_RIGHT, 205},   {SDL_SCANCODE_DOWN, 208},      {SDL_SCANCODE_INSERT, 210},
        {SDL_SCANCODE_DELETE, 211},  {SDL_SCANCODE_LGUI, 219},      {SDL_SCANCODE_RGUI, 220},
    };
    for (const auto& [sdl, code] : cases) {
        EXPECT_EQ(plat::KeyCodeOfSdlScancode(sdl), code) << SDL_GetScancodeName(sdl);
    }
    // Values just outside both ends of the SDL range give 0, the same result that the next test
    // reads as "no code".
    EXPECT_EQ(plat::KeyCodeOfSdlScancode(-1), 0);
    EXPECT_EQ(plat::KeyCodeOfSdlScancode(SDL_NUM_SCANCODES), 0);
}

TEST(ScanCodeTest, NoTwoDifferentKeysShareACode) {
    // The only shared codes are keys that are one key on a PC keyboard.
    const std::set<std::set<int>> aliases = {
        {SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH},
        {SDL_SCANCODE_MUTE, SDL_SCANCODE_AUDIOMUTE},
    };
    // Inverts the table: each code collects the SDL keys that lead to it, so a set with more than
    // one member is a clash.
    std::map<int, std::set<int>> byCode;
    for (int sdl = 0; sdl < SDL_NUM_SCANCODES; ++sdl) {
        if (const int code = plat::KeyCodeOfSdlScancode(sdl)) {
            byCode[code].insert(sdl);
        }
    }
    for (const auto& [code, keys] : byCode) {
        if (keys.size() > 1) {
            // The whole set must equal an alias set, so a third key joining an allowed pair fails
            // too.
            EXPECT_TRUE(aliases.count(keys)) << "code " << code;
        }
    }
}

TEST(NullInputTest, FocusLossMakesDevicesLostUntilReacquired) {
    plat::NullInputSystem system;
    auto keyboard = system.CreateKeyboard();
    auto mouse = system.CreateMouse();
    plat::KeyboardState keys;
    plat::MouseState moves;
    EXPECT_EQ(keyboard->GetState(keys), plat::InputResult::Lost);  // not yet acquired
    ASSERT_EQ(keyboard->Acquire(), plat::InputResult::Ok);
    ASSERT_EQ(mouse->Acquire(), plat::InputResult::Ok);
    system.SetKey(30, true);
    system.SetButton(1, true);
    ASSERT_EQ(keyboard->GetState(keys), plat::InputResult::Ok);
    EXPECT_EQ(keys.keys[30], plat::kInputDown);

    // Losing focus takes the acquisition away from both devices, and Acquire itself is refused
    // while the focus is elsewhere.
    system.SetFocused(false);
    EXPECT_EQ(keyboard->GetState(keys), plat::InputResult::Lost);
    EXPECT_EQ(mouse->Poll(), plat::InputResult::Lost);
    EXPECT_EQ(mouse->Acquire(), plat::InputResult::Lost);
    system.SetFocused(true);
    EXPECT_EQ(mouse->Poll(), plat::InputResult::Lost);  // the loss stands until acquired again
    ASSERT_EQ(mouse->Acquire(), plat::InputResult::Ok);
    ASSERT_EQ(mouse->GetState(moves), plat::InputResult::Ok);
    // The button was set before the loss and never released, so it still reads as down after the
    // mouse is acquired again.
    EXPECT_EQ(moves.buttons[1], plat::kInputDown);
}

TEST(NullInputTest, MovementIsSummedUntilRead) {
    plat::NullInputSystem system;
    auto mouse = system.CreateMouse();
    ASSERT_EQ(mouse->Acquire(), plat::InputResult::Ok);
    system.MoveMouse(3, -4, plat::kWheelNotch);
    system.MoveMouse(2, 1);
    plat::MouseState moves;
    ASSERT_EQ(mouse->GetState(moves), plat::InputResult::Ok);
    // Both moves add up: 3 + 2 = 5 and -4 + 1 = -3. The second call gives no wheel value and
    // leaves the sum at one notch.
    EXPECT_EQ(moves.x, 5);
    EXPECT_EQ(moves.y, -3);
    EXPECT_EQ(moves.wheel, plat::kWheelNotch);
    ASSERT_EQ(mouse->GetState(moves), plat::InputResult::Ok);
    // The first read took the sums, so a second read without movement gives zeros.
    EXPECT_EQ(moves.x, 0);
    EXPECT_EQ(moves.wheel, 0);
}

TEST(SdlInputTest, DevicesAreLostWithoutKeyboardFocus) {
    // Has to run before SDL_Init, because it expects creation to fail while video is down.
    EXPECT_EQ(plat::CreateSdlInputSystem(), nullptr);  // no video yet
    // SDL picks its video driver during initialisation, so the variable must be set first.
    ASSERT_EQ(SDL_setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        // The inner block destroys the devices and the system before SDL_Quit shuts down the
        // library under them.
        auto system = plat::CreateInputSystem();
        ASSERT_NE(system, nullptr);
        // A null result from the cast shows that the factory chose something other than the null
        // system.
        EXPECT_EQ(dynamic_cast<plat::NullInputSystem*>(system.get()), nullptr);
        auto keyboard = system->CreateKeyboard();
        auto mouse = system->CreateMouse();
        plat::KeyboardState keys;
        EXPECT_EQ(keyboard->Acquire(), plat::InputResult::Lost);
        EXPECT_EQ(keyboard->GetState(keys), plat::InputResult::Lost);
        EXPECT_EQ(mouse->Acquire(), plat::InputResult::Lost);
        EXPECT_EQ(mouse->Poll(), plat::InputResult::Lost);
    }
    SDL_Quit();
}

}  // namespace
