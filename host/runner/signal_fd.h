#pragma once
// Signals taken as data instead of in handlers: blocked on the calling thread and read from a
// signalfd, so no handler ever runs. Create one before any other thread starts: threads inherit
// the mask, and a signal that some thread does not block would be acted on there instead.
#include <signal.h>

#include <initializer_list>
#include <vector>

namespace host {

class SignalFd {
 public:
  explicit SignalFd(std::initializer_list<int> signals);
  explicit SignalFd(const sigset_t& signals);
  // Puts the mask back as it was; a signal still pending acts as it would have.
  ~SignalFd();
  SignalFd(const SignalFd&) = delete;
  SignalFd& operator=(const SignalFd&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }  // readable (poll) while a signal waits
  // The signals that have arrived since the last call, in order.
  std::vector<int> Take();

 private:
  sigset_t watched_{}, previous_{};
  int fd_ = -1;
};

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
