#pragma once
// The stop signals (Ctrl+C, SIGTERM, SIGHUP, SIGQUIT) blocked on the calling thread (and so on
// every thread started from it) for the length of a scope: made before anything starts a thread
// of its own (SDL's), so that the stop signals wait for the runner made later, which takes them
// over.
#include <pthread.h>
#include <signal.h>

#include "host/runner/stop_signals.h"

namespace host {

class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    held_ = StopSignalSet();
    pthread_sigmask(SIG_BLOCK, &held_, &previous_);
  }
  ~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t held_{}, previous_{};
};

}  // namespace host
