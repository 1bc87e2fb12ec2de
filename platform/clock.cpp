#include "platform/clock.h"

namespace platform {

using std::chrono::nanoseconds;
using std::chrono::steady_clock;

// Whole seconds and the rest apart, so that no product overflows 64 bits.
constexpr int64_t kNsPerSecond = 1'000'000'000;

Ticks RealClock::Now() const {
  const auto ns = std::chrono::duration_cast<nanoseconds>(steady_clock::now() - start_).count();
  return ((ns / kNsPerSecond) * kTicksPerSecond) +
         (ns % kNsPerSecond) * kTicksPerSecond / kNsPerSecond;
}

void RealClock::SleepUntil(Ticks t) {
  const int64_t ns =
      (t / kTicksPerSecond) * kNsPerSecond + (t % kTicksPerSecond) * kNsPerSecond / kTicksPerSecond;
  const auto deadline = start_ + nanoseconds(ns);
  std::unique_lock lock(mutex_);
  wake_.wait_until(lock, deadline, [this] { return interrupted_.load(); });
}

void RealClock::Interrupt() {
  {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
  }
  wake_.notify_all();
}

}  // namespace platform
