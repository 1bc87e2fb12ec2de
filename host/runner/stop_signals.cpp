#include "host/runner/stop_signals.h"

#include <ctime>

namespace host {

sigset_t StopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kStopSignals) sigaddset(&set, s);
  return set;
}

int PendingStopSignal() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return 0;
  for (const int s : kStopSignals)
    if (sigismember(&pending, s) == 1) return s;
  return 0;
}

int TakePendingStopSignal() {
  const int signal = PendingStopSignal();
  if (signal == 0) return 0;
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  const timespec now{0, 0};
  return sigtimedwait(&one, nullptr, &now) == signal ? signal : 0;
}

}  // namespace host
