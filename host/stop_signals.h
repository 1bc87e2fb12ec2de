#pragma once
// SIGINT and SIGTERM for a run whose main thread is busy with something else (a window's
// events, a recording): blocked before any other thread starts, so every thread inherits the
// mask, and taken from a signalfd by a thread of their own, which hands each to a callback.
#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace host {

class StopSignals {
 public:
  // Blocks the signals on the calling thread; create it before any other thread starts.
  StopSignals();
  // Stops watching and puts the signal mask back as it was.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool ok() const { return signal_fd_ >= 0 && wake_fd_ >= 0; }
  // From now on each signal calls `on_signal` on the watching thread; one that arrived before
  // is handed over at once. Call it once.
  void Watch(std::function<void(int)> on_signal);
  // No callback runs after this returns; later signals wait, blocked, for the destructor.
  void Unwatch();
  // The first signal taken, or 0.
  int First() const { return first_.load(); }

 private:
  void Run();

  sigset_t watched_{}, previous_{};
  int signal_fd_ = -1;
  int wake_fd_ = -1;
  std::function<void(int)> on_signal_;
  std::atomic<int> first_{0};
  std::thread thread_;
};

// The exit code of a program ended by `signal`: 128 plus its number, as the shell reports it.
inline int ExitCodeOfSignal(int signal) {
  return 128 + signal;
}

}  // namespace host
