#include "platform/paced_clock.h"

#include <algorithm>

namespace platform {
namespace {

// The shortest sleep: about a sample of the sound, whose frames the reference moves by.
constexpr Ticks kShortestSleep = kTicksPerSecond / 40'000;
// A reference that has not moved for this long of the host's time (not counting its pauses)
// is let go until it moves again: a sound output that stalls stops nothing, and once it plays
// the machine keeps step with it again.
constexpr Ticks kStalled = kTicksPerSecond;

}  // namespace

PacedClock::PacedClock(Clock& host, Ticks from) : host_(host), now_(from), last_viewer_(from) {
  host_offset_ = host_.Now() - from;
}

// Work never waits: the machine's waits (for the retrace, a frame's end, the song's next tick,
// and each refresh's scan-out) come often enough to keep it in step, and a clock that sleeps
// only there keeps the page's program from being made ready to sleep at every port access.
void PacedClock::Spend(Ticks cost) {
  now_.store(now_.load(std::memory_order_relaxed) + cost, std::memory_order_relaxed);
}

void PacedClock::SleepUntil(Ticks t) {
  const Ticks now = std::max(Now(), t);
  now_.store(now, std::memory_order_relaxed);
  HoldUntil(now);
}

void PacedClock::Interrupt() {
  interrupted_ = true;
  host_.Interrupt();
}

void PacedClock::FollowReference(Reference reference) {
  reference_ = std::move(reference);
  stalled_at_.reset();
  if (!reference_) FollowHost();
}

void PacedClock::FollowHost() {
  reference_ = nullptr;
  host_offset_ = host_.Now() - last_viewer_;
}

Ticks PacedClock::ViewerNow() {
  if (reference_) {
    const std::optional<Ticks> at = reference_();
    if (!at) {
      FollowHost();
    } else if (!stalled_at_ || *at != *stalled_at_) {
      stalled_at_.reset();
      return last_viewer_ = *at;
    }
  }
  return last_viewer_ = host_.Now() - host_offset_;
}

void PacedClock::HoldUntil(Ticks t) {
  Ticks last_seen = ViewerNow();
  Ticks last_moved = host_.Now();
  while (!interrupted_) {
    const Ticks viewer = ViewerNow();
    if (viewer >= t) return;
    const Ticks host_now = host_.Now();
    if (viewer != last_seen) {
      last_seen = viewer;
      last_moved = host_now;
    } else if (reference_ && host_now - last_moved > kStalled) {
      stalled_at_ = viewer;  // the host's clock from here, until the reference moves
      host_offset_ = host_now - t;
      return;
    }
    // The reference goes at the host's pace: sleep what is left, and look again.
    host_.SleepUntil(host_now + std::max(t - viewer, kShortestSleep));
  }
}

}  // namespace platform
