#pragma once
#include <cstdint>
#include <optional>

// Switches that tests and the smoke run set through the environment; the
// game has no command-line options. Each is a decimal number:
//   QUORVEX_EXIT_AFTER_FRAMES=N   close the game in order after N frames
//   QUORVEX_SEED=N                fixed random seed instead of the time
//   QUORVEX_SCREENSHOT_AT_FRAME=N save a screenshot after frame N
//   QUORVEX_HANG_AFTER_STOP_SIGNAL=1  hang for ever once a stop signal
//                                 was taken, as a stuck shutdown would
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
