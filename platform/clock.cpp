#include "platform/clock.h"

namespace platform {
namespace {

using std::chrono::nanoseconds;
using std::chrono::steady_clock;

// Whole seconds and the rest apart, so that no product overflows 64 bits.
constexpr int64_t kNsPerSecond = 1'000'000'000;

Ticks TicksOfNs(int64_t ns) {
  return ((ns / kNsPerSecond) * kTicksPerSecond) +
         (ns % kNsPerSecond) * kTicksPerSecond / kNsPerSecond;
}

int64_t NsOfTicks(Ticks t) {
  return (t / kTicksPerSecond) * kNsPerSecond +
         (t % kTicksPerSecond) * kNsPerSecond / kTicksPerSecond;
}

}  // namespace

int64_t RealClock::HostNs() {
  return std::chrono::duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::StartAt(Ticks from) {
  std::lock_guard lock(mutex_);
  ++version_;
  origin_ns_ = HostNs() - NsOfTicks(from);
  ++version_;
}

Ticks RealClock::Now() const {
  for (;;) {
    const uint64_t version = version_.load();
    const int64_t paused_at = paused_at_ns_.load();
    const int64_t origin = origin_ns_.load();
    if (version % 2 == 0 && version == version_.load())
      return TicksOfNs((paused_at >= 0 ? paused_at : HostNs()) - origin);
  }
}

void RealClock::SleepUntil(Ticks t) {
  std::unique_lock lock(mutex_);
  while (!interrupted_) {
    if (paused_at_ns_ >= 0) {
      wake_.wait(lock);
      continue;
    }
    const auto deadline = steady_clock::time_point(nanoseconds(origin_ns_ + NsOfTicks(t)));
    if (steady_clock::now() >= deadline) return;
    // Woken early by a pause, a resume or the end; each is looked at again above.
    wake_.wait_until(lock, deadline);
  }
}

void RealClock::Interrupt() {
  {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
  }
  wake_.notify_all();
}

void RealClock::Pause() {
  {
    std::lock_guard lock(mutex_);
    if (paused_at_ns_ < 0) {
      ++version_;
      paused_at_ns_ = HostNs();
      ++version_;
    }
  }
  wake_.notify_all();
}

void RealClock::Resume() {
  {
    std::lock_guard lock(mutex_);
    const int64_t paused_at = paused_at_ns_;
    if (paused_at < 0) return;
    ++version_;
    origin_ns_ += HostNs() - paused_at;
    paused_at_ns_ = -1;
    ++version_;
  }
  wake_.notify_all();
}

}  // namespace platform
