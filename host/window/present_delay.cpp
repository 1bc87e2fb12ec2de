#include "host/window/present_delay.h"

#include <algorithm>

namespace host {
namespace {

// The mean follows the last this many refreshes or so (half a second at 60 Hz), so that a
// change of the display's rate or of the way of presenting settles quickly.
constexpr int kWindow = 32;

}  // namespace

PresentDelay::PresentDelay(std::chrono::nanoseconds host_refresh)
    : host_refresh_ns_(std::max<int64_t>(host_refresh.count(), 1)),
      mean_ns_(host_refresh_ns_ / 2) {}

void PresentDelay::Add(std::chrono::steady_clock::duration waited) {
  // A stall (the window dragged, the machine busy) says nothing of the display: at most two
  // of its refreshes count.
  const int64_t ns =
      std::clamp<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(waited).count(), 0,
                          2 * host_refresh_ns_);
  // A plain mean until the window is full, then exponential.
  if (count_ < kWindow) ++count_;
  mean_ns_ += (ns - mean_ns_) / count_;
}

}  // namespace host
