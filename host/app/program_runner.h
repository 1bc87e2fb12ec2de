#pragma once
// Runs the presentation for every output (window, terminal, recorder): the machine and the
// display chain its refreshes flow through (tagged with the song pair and the running step),
// the program on a thread of its own or on the caller's, and the stop signals, SIGINT and
// SIGTERM, turned into a power-off and at the end into the exit code the shell expects.
#include <atomic>
#include <functional>
#include <thread>

#include "host/app/signal_fd.h"
#include "host/display/display_chain.h"
#include "platform/machine.h"

namespace host {

class ProgramRunner {
 public:
  // Blocks SIGINT and SIGTERM on the calling thread: create it before any other thread starts
  // (SDL's, ffmpeg's), so that all of them leave the signals to the runner. Signals of an
  // output's own (SIGWINCH) must be blocked before Start() or Run() too.
  explicit ProgramRunner(const platform::MachineConfig& config);
  // Stops the program if it still runs.
  ~ProgramRunner();
  ProgramRunner(const ProgramRunner&) = delete;
  ProgramRunner& operator=(const ProgramRunner&) = delete;

  platform::Machine& machine() { return machine_; }
  // Where outputs and display stages are added, before the program starts.
  DisplayChain& display() { return display_; }

  // Runs the program on a thread of its own. `on_end` runs on that thread once the program has
  // ended, by itself or stopped (keep it short: wake the output's loop).
  void Start(std::function<void()> on_end = {});
  // Runs the program on the calling thread to its end.
  void Run();
  bool Done() const { return done_.load(); }

  // From any thread: the program stops at its next hardware access or wait. `signal`, when not
  // 0, is the stop signal that asked for it (the first one counts).
  void RequestStop(int signal = 0);
  // RequestStop(), then waits for the program's thread; the sound is closed when it returns.
  void Stop();

  // After the end: the exit code of the process. The program's own; 0 when stopped from
  // outside (a window closed); 128 + n when stopped by signal n, as the shell reports it.
  int ExitCode() const;
  // Whether the program was stopped from outside rather than ending by itself.
  bool Stopped() const { return switched_off_; }

 private:
  void RunProgram();
  void WatchSignals();
  void StopWatching();

  SignalFd stop_signals_;
  Wakeup stop_watching_;
  std::thread watcher_;
  std::atomic<int> signal_{0};

  DisplayChain display_;
  platform::Machine machine_;
  std::thread program_;
  std::atomic<bool> done_{false};
  int exit_code_ = 0;
  bool switched_off_ = false;
};

}  // namespace host
