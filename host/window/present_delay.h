#pragma once
// How long the window takes to put a refresh on screen once the machine has handed it over:
// the wait for the window's next present plus the drawing, a running mean over the last few
// dozen refreshes presented. Until the first is measured it is half a refresh of the host's
// display (the mean wait on its grid). The sound is then taken this much further ahead, so
// that a row's sound and its refresh meet on the screen rather than at the hand-over.
#include <chrono>

namespace host {

class PresentDelay {
 public:
  explicit PresentDelay(std::chrono::nanoseconds host_refresh);

  // A refresh was on screen `waited` after the machine handed it over.
  void Add(std::chrono::steady_clock::duration waited);
  std::chrono::nanoseconds Mean() const { return std::chrono::nanoseconds(mean_ns_); }

 private:
  int64_t host_refresh_ns_;
  int64_t mean_ns_;
  int count_ = 0;
};

}  // namespace host
