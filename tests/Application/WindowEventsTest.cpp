/*
 * Hand-built window events go through HandleWindowEvent, and the tests then check what they left
 * in the game's globals: help screen, frame rate flag, pause reasons, display mode and message
 * box. The harness's StartGame must come first wherever a running game is needed; the tests that
 * leave it out cover events that arrive too early. The handler's result tells the loop whether to
 * go on, while closing the window asks for the end indirectly, through a quit event in the
 * window's own queue. Window() is a scripted window, so a test can also push raw input and poll it
 * back as the game would receive it.
 */
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Application/MainWindow.h"
#include "Display/Display.h"
#include "GameHarness.h"
#include "HUD/HUD.h"
#include "HUD/HUDTextBoxComponent.h"
#include "Input/Input.h"
#include "Platform/InputNull.h"
#include "Platform/NullGraphics.h"
#include "Platform/Window.h"
#include "Support/FatalErrorHook.h"

namespace {

plat::WindowEvent Event(plat::WindowEventType type) {
    plat::WindowEvent event;
    event.type = type;
    return event;
}

plat::WindowEvent Key(uint8_t u8Scan, bool bDown, bool bAlt = false, bool bRepeat = false) {
    plat::WindowEvent event;
    event.type = bDown ? plat::WindowEventType::KeyDown : plat::WindowEventType::KeyUp;
    event.scanCode = u8Scan;
    event.alt = bAlt;
    event.repeat = bRepeat;
    return event;
}

// Whether the window's queue holds a quit request.
bool QuitQueued(plat::ScriptedWindow& window) {
    plat::WindowEvent event;
    // Polling removes events, so this consumes everything up to and including the first quit. A
    // second call would not find the same request again.
    while (window.PollEvent(event))
        if (event.type == plat::WindowEventType::Quit) return true;
    return false;
}

using WindowEventsTest = GameHarness;

TEST_F(WindowEventsTest, EventsBeforeTheGameIsReadyChangeNothing) {
    for (const plat::WindowEvent& event :
         {Key(plat::SCAN_F1, true), Key(plat::SCAN_PAUSE, false), Event(plat::WindowEventType::FocusLost),
          Key(plat::SCAN_F, true, true), Key(plat::SCAN_RETURN, true, true), Event(plat::WindowEventType::Exposed)}) {
        // True means the loop goes on. Keys and focus changes must not end the program just
        // because there is no game yet to receive them.
        EXPECT_TRUE(HandleWindowEvent(event));
    }
    EXPECT_EQ(g_bHelpScreen[0], 0);
    EXPECT_EQ(g_bShowFPS, 0);
    EXPECT_EQ(g_Game.m_u8PauseReasons, 0);
    EXPECT_FALSE(g_Display.m_bCreated);
    EXPECT_FALSE(QuitQueued(Window()));
}

TEST_F(WindowEventsTest, AWindowClosedBeforeStartUpStillEndsTheProgram) {
    // Close itself still answers true. The end comes from the quit event it queues, which makes
    // the handler return false once the loop gets to it.
    EXPECT_TRUE(HandleWindowEvent(Event(plat::WindowEventType::Close)));
    EXPECT_TRUE(QuitQueued(Window()));
}

TEST_F(WindowEventsTest, AQuitRequestStopsTheLoop) {
    EXPECT_FALSE(HandleWindowEvent(Event(plat::WindowEventType::Quit)));
    // The same answer is needed on both sides of start-up, so the request is handled once without
    // a game and once with one.
    StartGame();
    EXPECT_FALSE(HandleWindowEvent(Event(plat::WindowEventType::Quit)));
}

// What each event does once the game runs.
struct EventCase {
    const char* pszName;
    std::vector<plat::WindowEvent> events;
    uint8_t u8Help;
    uint8_t u8ShowFps;
    // A set of bits: 1 is the window's reason, shared by the help screen and lost focus, and 2 is
    // the Pause key's. The value 0 means the game runs.
    uint8_t u8PauseReasons;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.pszName; }


class WindowEventTableTest : public GameHarness, public ::testing::WithParamInterface<EventCase> {};

TEST_P(WindowEventTableTest, LeavesTheGameAsExpected) {
    StartGame();
    // The events of a case run in order against one game, so later ones see the state the earlier
    // ones left. None of them may stop the loop.
    for (const plat::WindowEvent& event : GetParam().events) EXPECT_TRUE(HandleWindowEvent(event));
    EXPECT_EQ(g_bHelpScreen[0], GetParam().u8Help);
    EXPECT_EQ(g_bShowFPS, GetParam().u8ShowFps);
    EXPECT_EQ(g_Game.m_u8PauseReasons, GetParam().u8PauseReasons);
    // Whatever the flags do, the game must still be in the menu: pausing or showing help does not
    // change the state function.
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
}

using plat::SCAN_F;
using plat::SCAN_F1;
using plat::SCAN_PAUSE;
using plat::WindowEventType;

// Expected values are help, frame rate, pause reasons. In PauseOutlastsHelp, F1 sets help to 1 and
// reasons to 1, releasing Pause adds 2 to make 3, and the second F1 takes help and bit 1 away,
// which leaves 0, 0, 2. The lambda at the end turns the case names into test names, so they must
// be unique and hold nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Events, WindowEventTableTest,
    ::testing::Values(
        EventCase{"F1ShowsHelpAndPauses", {Key(SCAN_F1, true)}, 1, 0, 1},
        EventCase{"F1TwiceHidesHelpAndResumes", {Key(SCAN_F1, true), Key(SCAN_F1, false), Key(SCAN_F1, true)}, 0, 0, 0},
        EventCase{"F1RepeatDoesNotFlipAgain", {Key(SCAN_F1, true), Key(SCAN_F1, true, false, true)}, 1, 0, 1},
        EventCase{"PauseKeyActsOnRelease", {Key(SCAN_PAUSE, true)}, 0, 0, 0},
        EventCase{"PauseKeyPauses", {Key(SCAN_PAUSE, true), Key(SCAN_PAUSE, false)}, 0, 0, 2},
        // Pause held while the help screen is up: hiding the screen
        // removes only the window reason.
        EventCase{"PauseOutlastsHelp",
                  {Key(SCAN_F1, true), Key(SCAN_PAUSE, false), Key(SCAN_F1, true)}, 0, 0, 2},
        EventCase{"FocusLostPauses", {Event(WindowEventType::FocusLost)}, 0, 0, 1},
        EventCase{"FocusBackResumes", {Event(WindowEventType::FocusLost), Event(WindowEventType::FocusGained)}, 0, 0, 0},
        // One resume with the window bit ends the help screen's pause too.
        EventCase{"FocusBackResumesDespiteHelp",
                  {Key(SCAN_F1, true), Event(WindowEventType::FocusLost), Event(WindowEventType::FocusGained)}, 1, 0, 0},
        EventCase{"AltFFlipsTheFrameRate", {Key(SCAN_F, true, true)}, 0, 1, 0},
        EventCase{"AltFRepeatFlipsOnce", {Key(SCAN_F, true, true), Key(SCAN_F, true, true, true)}, 0, 1, 0},
        EventCase{"FWithoutAltIsAGameKey", {Key(SCAN_F, true)}, 0, 0, 0},
        EventCase{"AltDigitsDoNothing", {Key(plat::SCAN_1, true, true), Key(plat::SCAN_0, true, true)}, 0, 0, 0},
        EventCase{"ExposedOnlyPaints", {Event(WindowEventType::Exposed)}, 0, 0, 0}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.pszName); });

TEST_F(WindowEventsTest, AltEnterTogglesFullScreenOnceAndSavesTheMode) {
    StartGame();
    // The widths below depend on starting in full screen, so a different starting mode ends the
    // test here.
    ASSERT_TRUE(g_Display.GetDisplayMode().m_bFullScreen);
    HandleWindowEvent(Key(plat::SCAN_RETURN, true, true));
    // The fourth argument marks this as an auto-repeat of the held key. If it counted, it would
    // flip straight back to full screen and the next check would fail.
    HandleWindowEvent(Key(plat::SCAN_RETURN, true, true, true));
    EXPECT_FALSE(g_Display.GetDisplayMode().m_bFullScreen);
    // Each mode has a size of its own: 640 wide in the window, 800 again after the second toggle.
    EXPECT_EQ(g_Display.GetDisplayMode().m_u16Width, 640);
    EXPECT_EQ(g_Game.m_u8PauseReasons, 0);
    // The file is read while the game is still running, so the toggle itself must have written the
    // setting, not the shutdown.
    EXPECT_NE(m_Dir.Read("config.ini").find("Start_Full_Screen: 0"), std::string::npos);
    HandleWindowEvent(Key(plat::SCAN_RETURN, true, true));
    EXPECT_TRUE(g_Display.GetDisplayMode().m_bFullScreen);
    EXPECT_EQ(g_Display.GetDisplayMode().m_u16Width, 800);
}

// Full screen covers a screen larger than the mode: the window keeps the
// mode's client size, the device its back buffer, and the mouse arrives in
// the mode's pixels, through Alt+Enter and a focus change alike.
TEST_F(WindowEventsTest, FullScreenKeepsTheModeOnALargerScreenThroughAltEnterAndFocus) {
    Window().SetScreenSize(1280, 1024);
    StartGame();
    // A failed ASSERT inside a lambda returns from the lambda alone, so the outer test carries on
    // with its next step.
    auto expectFullScreen = [&] {
        ASSERT_TRUE(g_Display.GetDisplayMode().m_bFullScreen);
        EXPECT_TRUE(Window().IsFullScreen());
        uint32_t cw = 0, ch = 0, ow = 0, oh = 0;
        Window().GetClientSize(cw, ch);
        // Client size is what the game works in, output size what is really covered. In full
        // screen they differ, 800 x 600 against 1280 x 1024.
        Window().GetOutputSize(ow, oh);
        EXPECT_EQ(cw, 800u);
        EXPECT_EQ(ch, 600u);
        EXPECT_EQ(ow, 1280u);
        EXPECT_EQ(oh, 1024u);
        const plat::PresentParams& p = g_Display.GetD3DDevice()->Params();
        EXPECT_EQ(p.backBufferWidth, 800u);
        EXPECT_EQ(p.backBufferHeight, 600u);
        EXPECT_FALSE(p.windowed);
        // The screen's centre is the mode's centre.
        plat::WindowEvent move = Event(plat::WindowEventType::MouseMove);
        // The position is given in screen pixels and comes back scaled to the mode: 640 * 800 /
        // 1280 = 400 and 512 * 600 / 1024 = 300.
        move.x = 640;
        move.y = 512;
        Window().Push(move);
        plat::WindowEvent e;
        // The move has to be the first event out, so this also relies on the earlier steps having
        // left nothing in the queue.
        ASSERT_TRUE(Window().PollEvent(e));
        EXPECT_EQ(e.x, 400);
        EXPECT_EQ(e.y, 300);
    };
    expectFullScreen();

    HandleWindowEvent(Key(plat::SCAN_RETURN, true, true));
    EXPECT_FALSE(Window().IsFullScreen());
    uint32_t ow = 0, oh = 0;
    Window().GetOutputSize(ow, oh);
    // In a window nothing is stretched: the output shrinks to the windowed mode's own 640 x 480.
    EXPECT_EQ(ow, 640u);
    EXPECT_EQ(oh, 480u);
    HandleWindowEvent(Key(plat::SCAN_RETURN, true, true));
    expectFullScreen();

    HandleWindowEvent(Event(plat::WindowEventType::FocusLost));
    EXPECT_NE(g_Game.m_u8PauseReasons, 0);
    HandleWindowEvent(Event(plat::WindowEventType::FocusGained));
    EXPECT_EQ(g_Game.m_u8PauseReasons, 0);
    expectFullScreen();
    // One frame after the focus changes shows that the display is still ready to draw.
    Frame(16);
    EXPECT_TRUE(g_Display.m_bReady);
}

TEST_F(WindowEventsTest, AltSSavesAScreenshotAndReportsAFailedOne) {
    StartGame();
    Frame(16);
    // A reference, not a copy, so the lambda below counts the rows as they stand at each call.
    const std::vector<std::string>& lines = g_Game.m_pHUD->m_pMessageBox->m_Rows;
    const auto saidSaved = [&lines] { return std::count(lines.begin(), lines.end(), "Screenshot Saved"); };
    HandleWindowEvent(Key(plat::SCAN_S, true, true));
    EXPECT_TRUE(std::filesystem::exists(m_Dir.Path() / "shot000.bmp"));
    EXPECT_EQ(m_Dir.Read("log.txt").find("Screenshot failed"), std::string::npos);
    EXPECT_EQ(saidSaved(), 1);

    // The cast is unchecked and holds because the harness runs on the null graphics device. The
    // flag makes the next screenshot fail on demand.
    static_cast<plat::NullGraphicsDevice*>(g_Display.GetD3DDevice())->Settings().failScreenshot = true;
    HandleWindowEvent(Key(plat::SCAN_S, true, true));
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "shot001.bmp"));
    EXPECT_NE(m_Dir.Read("log.txt").find("Screenshot failed"), std::string::npos);
    // The count is still 1 from the first picture; a second message would make it 2.
    EXPECT_EQ(saidSaved(), 1) << "a failed picture is not reported as saved";
}

TEST_F(WindowEventsTest, ClosingTheWindowQuitsAndLeavesTheFramesEmpty) {
    StartGame();
    EXPECT_TRUE(HandleWindowEvent(Event(plat::WindowEventType::Close)));
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::NoOp);
    EXPECT_TRUE(QuitQueued(Window()));
    // A frame can still run between the close and the handling of the quit event. With the state
    // function at NoOp it must leave the frame time at 0.
    Frame(16);
    EXPECT_EQ(g_Game.m_u32FrameMs, 0u);
}

TEST_F(WindowEventsTest, ClosingTheWindowDuringAMatchEndsTheMatchFirst) {
    StartGame();
    g_GameSettings.m_s32GameMode = 1;
    // This is the game's own StartGame, which begins a match, not the harness's. The mode has to
    // be valid at this point and is spoiled only afterwards.
    g_Game.StartGame();
    // The fast-action end refuses a mode it cannot end: reaching it proves
    // the close ran the match's end rather than skipping it.
    g_GameSettings.m_s32GameMode = 4;
    EXPECT_FATAL(HandleWindowEvent(Event(plat::WindowEventType::Close)),
                 "CGame::CleanUpFastActionGame - Unsupported Game Mode");
}

TEST_F(WindowEventsTest, TheMouseIsHeldAtTheCentreOnlyWhenTheSystemCursorIsHidden) {
    StartGame();
    HandleWindowEvent(Key(plat::SCAN_RETURN, true, true));  // windowed, 640 x 480
    plat::WindowEvent move = Event(plat::WindowEventType::MouseMove);
    move.x = 10;
    move.y = 20;
    g_hWnd->ShowCursor(true);
    // Start-up and the mode switch may have moved the pointer already, so the checks compare
    // against this count instead of 0.
    const uint32_t u32Warps = Window().WarpCount();
    HandleWindowEvent(move);
    EXPECT_EQ(Window().WarpCount(), u32Warps);

    g_hWnd->ShowCursor(false);
    HandleWindowEvent(move);
    EXPECT_EQ(Window().WarpCount(), u32Warps + 1);
    // The centre of the 640 x 480 window.
    EXPECT_EQ(Window().WarpX(), 320);
    EXPECT_EQ(Window().WarpY(), 240);
    // A move already at the centre (the warp's own) warps no more.
    move.x = 320;
    // Without this stop, every warp would cause a move event that warps again, without end.
    move.y = 240;
    HandleWindowEvent(move);
    EXPECT_EQ(Window().WarpCount(), u32Warps + 1);
}

// Each chord the window takes owns its key's press: the keyboard the game
// reads (bindings, menus, text lines, dialogs) shows the key up until it is
// let go, even when Alt goes first. Pressed again alone, it is the game's.
TEST_F(WindowEventsTest, AKeyTakenForAnAltChordIsNotSeenByTheGameUntilItIsLetGo) {
    StartGame();
    auto& keys = *dynamic_cast<plat::NullInputSystem*>(g_Input.GetInterface());
    // Points into the live keyboard object, so each read below shows the state after the latest
    // Update.
    const uint8_t* history = g_Input.m_Keyboard.m_u8KeyHistory;
    constexpr uint8_t ALT = 0x38;
    constexpr uint8_t A = 0x1E;
    // SetKey changes what the input device reports, PushKey what the window reports. The events
    // are handled before Update, so a chord has already claimed its key when the game reads the
    // keyboard.
    const auto press = [&](uint8_t u8Key, bool bDown, bool bAlt) {
        keys.SetKey(u8Key, bDown);
        Window().PushKey(u8Key, bDown, bAlt);
        for (plat::WindowEvent event; Window().PollEvent(event);) HandleWindowEvent(event);
        g_Input.Update();
    };
    for (const uint8_t u8Key : {plat::SCAN_RETURN, plat::SCAN_F, plat::SCAN_S, plat::SCAN_M}) {
        SCOPED_TRACE(testing::Message() << "scan code " << int(u8Key));
        press(ALT, true, true);
        press(u8Key, true, true);
        EXPECT_EQ(history[u8Key], 0);
        EXPECT_EQ(g_Input.m_Keyboard.m_u8State[u8Key], 0);
        // A second Update with the key still down: the claim has to last as long as the key is
        // held, not for a single read.
        g_Input.Update();
        EXPECT_EQ(history[u8Key], 0) << "held";
        press(ALT, false, false);
        EXPECT_EQ(history[u8Key], 0) << "Alt let go first";
        press(u8Key, false, false);
        press(u8Key, true, false);
        EXPECT_EQ(history[u8Key], KEY_HISTORY_DOWN) << "pressed alone";
        // Leaves the key up, so the next one in the list starts from a clean keyboard.
        press(u8Key, false, false);
    }
    // The loop pressed Alt+F once, which took the flag from 0 to 1. F pressed alone must not have
    // flipped it back.
    EXPECT_EQ(g_bShowFPS, 1) << "the chords still act";
    // Alt with a key the window does not take: the game sees the key.
    press(ALT, true, true);
    press(A, true, true);
    EXPECT_EQ(history[A], KEY_HISTORY_DOWN);
}

}  // namespace
