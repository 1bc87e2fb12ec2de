#pragma once
// The signals that matter while the terminal shows the presentation: Ctrl+C, SIGTERM and size
// changes, taken as data from a signalfd instead of in handlers, so no handler ever runs.
#include <signal.h>

#include <optional>
#include <vector>

#include "host/terminal_renderer.h"

namespace host {

class TerminalSignals {
 public:
  // Blocks the signals on the calling thread; create it before any other thread starts, so that
  // they inherit the mask and the signals wait for this object.
  TerminalSignals();
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The signals that have arrived since the last call, in order.
  std::vector<int> Take();

 private:
  sigset_t watched_{}, previous_{};
  int fd_ = -1;
};

// The terminal's size in cells, if `fd` is a terminal that knows it.
std::optional<TerminalSize> QueryTerminalSize(int fd);

// Wakes a poll() from another thread: a counter that poll() sees as readable.
class Wakeup {
 public:
  Wakeup();
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;
  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void Notify();  // async-signal-safe and cheap: one write
  void Drain();

 private:
  int fd_ = -1;
};

}  // namespace host
