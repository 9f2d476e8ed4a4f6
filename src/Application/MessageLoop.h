#pragma once

// The main loop: every pending window event, then one frame, until a quit
// request arrives. There is no frame cap and no wait; the paused states
// sleep on their own. The test hooks QUORVEX_EXIT_AFTER_FRAMES,
// QUORVEX_SCREENSHOT_AT_FRAME, QUORVEX_SCREENSHOT_COUNT,
// QUORVEX_HANG_AFTER_STOP_SIGNAL, QUORVEX_KEY_FILE and QUORVEX_LOG_CLOCK_MS act
// here (see TestHooks.h).
void RunMessageLoop();
