#pragma once
// The signals that end a run as Ctrl+C does: SIGINT, SIGTERM, SIGHUP (the terminal or the SSH
// session closed) and SIGQUIT (Ctrl+\). Each ends every state the same way (playable files
// kept, temporary ones removed, children ended, the terminal given back), with 128 + its number.
#include <signal.h>

namespace host {

inline constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The set of them, for a signal mask.
sigset_t StopSignalSet();

// A stop signal waiting for this program (they are blocked, so they stay pending once nothing
// reads them): its number, or 0. TakePendingStopSignal() also takes it, so that a second one
// can be told from the first.
int PendingStopSignal();
int TakePendingStopSignal();

}  // namespace host
