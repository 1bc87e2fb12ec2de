#pragma once
// Runs a session of the presentation natively, for every output (window, terminal, recorder):
// the program on a thread of its own or on the caller's, and the stop signals (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT) turned into a power-off and at the end into the exit code the shell expects.
#include <atomic>
#include <functional>
#include <thread>

#include "host/runner/signal_fd.h"
#include "host/session/session.h"

namespace host {

class ProgramRunner : public Session {
 public:
  // Blocks the stop signals on the calling thread: create it before any other thread starts
  // (SDL's, ffmpeg's), so that all of them leave the signals to the runner. Signals of an
  // output's own (SIGWINCH) must be blocked before Start() or Run() too.
  explicit ProgramRunner(const SessionSettings& settings);
  // Only the machine's settings (tests and benchmarks).
  explicit ProgramRunner(const platform::MachineConfig& machine)
      : ProgramRunner(SessionSettings{.machine = machine}) {}
  // Stops the program if it still runs.
  ~ProgramRunner() override;

  // Runs the program on a thread of its own. `on_end` runs on that thread once the program has
  // ended, by itself or stopped (keep it short: wake the output's loop).
  void Start(std::function<void()> on_end = {});
  // Runs the program on the calling thread to its end.
  void Run();

  // From any thread: the program stops at its next hardware access or wait. `signal`, when not
  // 0, is the stop signal that asked for it (the first one counts).
  void RequestStop(int signal = 0);
  // RequestStop(), then waits for the program's thread; the sound is closed when it returns.
  void Stop();

  // After the end: the exit code of the process. The program's own; 0 when stopped from
  // outside (a window closed); 128 + n when stopped by signal n, as the shell reports it.
  int ExitCode() const;

 private:
  void WatchSignals();
  void StopWatching();

  SignalFd stop_signals_;
  Wakeup stop_watching_;
  std::thread watcher_;
  std::atomic<int> signal_{0};
  std::thread program_;
  int exit_code_ = 0;
};

}  // namespace host
