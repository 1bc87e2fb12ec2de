#include "host/gentle/change_counter.h"

#include "host/gentle/flash_rules.h"

namespace gentle {

Way ChangeCounter::Counts(const Shares& shares) const {
  const bool rises = shares.rising >= kFlashArea && last_ != Way::kRising;
  const bool falls = shares.falling >= kFlashArea && last_ != Way::kFalling;
  if (rises && falls) return shares.rising >= shares.falling ? Way::kRising : Way::kFalling;
  if (rises) return Way::kRising;
  if (falls) return Way::kFalling;
  return Way::kNone;
}

int ChangeCounter::InSecondBefore(platform::Ticks now) {
  while (!recent_.empty() && now - recent_.front() >= platform::kTicksPerSecond) {
    recent_.pop_front();
  }
  return static_cast<int>(recent_.size());
}

void ChangeCounter::Count(Way way, platform::Ticks now) {
  if (way == Way::kNone) return;
  InSecondBefore(now);
  recent_.push_back(now);
  last_ = way;
}

}  // namespace gentle
