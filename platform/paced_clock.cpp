#include "platform/paced_clock.h"

#include <algorithm>

namespace platform {
namespace {

// How far the machine may run ahead of the viewer between two looks: a refresh handed over this
// much early is not seen to be.
constexpr Ticks kSlack = kTicksPerSecond / 1000;
// The shortest sleep: about a sample of the sound, whose frames the reference moves by.
constexpr Ticks kShortestSleep = kTicksPerSecond / 40'000;
// A reference that has not moved for this long of the host's time (not counting its pauses)
// is no longer followed: a sound output that stalls stops nothing.
constexpr Ticks kStalled = kTicksPerSecond;

}  // namespace

PacedClock::PacedClock(Clock& host, Ticks from) : host_(host), now_(from) {
  host_offset_ = host_.Now() - from;
}

void PacedClock::Spend(Ticks cost) {
  const Ticks now = now_.load(std::memory_order_relaxed) + cost;
  now_.store(now, std::memory_order_relaxed);
  if (now - checked_at_ < kSlack) return;
  checked_at_ = now;
  if (now > ViewerNow() + kSlack) HoldUntil(now);
}

void PacedClock::SleepUntil(Ticks t) {
  const Ticks now = std::max(Now(), t);
  now_.store(now, std::memory_order_relaxed);
  checked_at_ = now;
  HoldUntil(now);
}

void PacedClock::Interrupt() {
  interrupted_ = true;
  host_.Interrupt();
}

void PacedClock::FollowReference(Reference reference) {
  reference_ = std::move(reference);
  if (!reference_) FollowHost();
}

void PacedClock::FollowHost() {
  reference_ = nullptr;
  host_offset_ = host_.Now() - Now();
}

Ticks PacedClock::ViewerNow() {
  if (reference_) {
    if (const std::optional<Ticks> at = reference_()) return *at;
    FollowHost();
  }
  return host_.Now() - host_offset_;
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
      FollowHost();
      continue;
    }
    // The reference goes at the host's pace: sleep what is left, and look again.
    host_.SleepUntil(host_now + std::max(t - viewer, kShortestSleep));
  }
}

}  // namespace platform
