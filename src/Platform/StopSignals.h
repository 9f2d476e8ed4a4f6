#pragma once

// The signals that ask a running game to end: SIGTERM (a session ending, a
// kill), SIGINT (Ctrl+C in its terminal) and SIGHUP (its terminal closed).
// Each only records the request; the main loop ends the game in order, as
// closing its window would, so the settings and progress are saved. More
// such signals while the save runs are absorbed: a session's end often
// sends SIGHUP right after SIGTERM, and a closing terminal may send SIGHUP
// twice. Only a game still running STOP_SIGNAL_GRACE_SECONDS after the
// first (a hang) is ended at once by the next. SIGPIPE is ignored: a peer
// or a display connection that went away is reported by the write that
// failed, not by a signal that ends the game unsaved.
namespace plat {

inline constexpr int STOP_SIGNAL_GRACE_SECONDS = 5;

void InstallStopSignals();
// The signal that asked the game to end, 0 while none has.
int StopSignal();
// The signal's name ("SIGTERM"), for the log.
const char* StopSignalName(int signal);
// Back to the system's defaults, for a wait nobody can end from the game
// (a fatal error's message box after the game was saved).
void RestoreDefaultStopSignals();

}  // namespace plat
