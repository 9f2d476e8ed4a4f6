#pragma once

// The main loop: every pending window event, then one frame, until a quit
// request arrives. There is no frame cap and no wait; the paused states
// sleep on their own. The test hooks QUORVEX_EXIT_AFTER_FRAMES and
// QUORVEX_SCREENSHOT_AT_FRAME act here (see TestHooks.h).
void RunMessageLoop();
