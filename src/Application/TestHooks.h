#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Switches that tests and the smoke run set through the environment; the
// game has no command-line options. Each is a decimal number:
//   QUORVEX_EXIT_AFTER_FRAMES=N   close the game in order after N frames
//   QUORVEX_SEED=N                fixed random seed instead of the time
//   QUORVEX_SCREENSHOT_AT_FRAME=N save a screenshot after frame N
//   QUORVEX_HANG_AFTER_STOP_SIGNAL=1  hang for ever once a stop signal
//                                 was taken, as a stuck shutdown would
//   QUORVEX_HOLD_LOADING=1        hold the loading, past its screen,
//                                 until a stop signal comes
// (QUORVEX_LOSE_DISPLAY_AT is the platform's: Platform/DisplayLoss.h.)
// A variable that is unset, empty or not a number is ignored.
std::optional<uint32_t> ReadHookNumber(const char* variable);

// The seed of the start-up: QUORVEX_SEED when set, else the millisecond time.
// It seeds the generator and redraws the shared random table, so a start is
// repeated by its seed alone, whatever ran before it in the process.
uint32_t SeedStartupRandom();

// QUORVEX_START_MATCH=<level name>: after start-up, a free-for-all on that
// level as the menus would set it up (Beth against seven random opponents);
// with QUORVEX_NET_HOST=1 this copy hosts it as a network free-for-all.
// QUORVEX_NET_JOIN=<address>: after start-up, join the host there.
// QUORVEX_LOG_HUD_TEXT=1: every message the HUD's message box takes, whoever
// put it there, also goes to log.txt, once and before it is wrapped.
void StartMatchFromHook();

// QUORVEX_KEY_FILE=<path>: a key is pressed and let go for every line
// written to that file (it may come into being later): a key name of the
// [Input] bindings ("F1", "ESCAPE", "2" the digit key), "PAUSE", or
// another decimal number, a set-1 scan code. The window and the game's keyboard both see it: the key goes
// down before a frame's own events and stays down until the keyboard has
// read it once (a help screen reads none: then for at most eight frames),
// and is let go before the next frame's events; the next line waits for
// that.
// QUORVEX_LOG_CLOCK_MS=N: every N ms of the system clock, log.txt gets the
// game clock and the system time it read as it counted on, the state and whether a
// help screen shows ("Clock: game G system S state host help 0"), and a
// line for every ship of the running level ("Ship 1: ...", see
// TestHooks.cpp). The game clock less the system clock is each copy's own
// constant while its clock runs, so two copies on one machine compare their
// clocks by it, whenever each wrote.
class CFrameHooks {
public:
    CFrameHooks();
    ~CFrameHooks();
    CFrameHooks(const CFrameHooks&) = delete;
    CFrameHooks& operator=(const CFrameHooks&) = delete;
    void BeforeEvents();
    void AfterFrame();

private:
    class HookedKeyboard;
    void ReadKeyFile();
    void PressOrReleaseKey();
    std::string m_strKeyFile;
    int m_KeyFd = -1;
    std::string m_strPending;
    // The keyboard device the game reads, wrapped so the held key reads as
    // down; it belongs to the game's keyboard.
    HookedKeyboard* m_pKeyboard = nullptr;
    uint8_t m_u8HeldKey = 0;
    uint32_t m_u32HeldFrames = 0;
    std::optional<uint32_t> m_LogClockMs;
    uint32_t m_u32LastClockLog = 0;
};
