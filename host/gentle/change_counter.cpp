#include "host/gentle/change_counter.h"

#include "host/gentle/flash_rules.h"

namespace gentle {

Changes ChangeCounter::Counts(const Shares& shares) const {
  const bool rises = shares.rising >= kFlashArea;
  const bool falls = shares.falling >= kFlashArea;
  // Both at once: the way opposite to the last change first, so that each counts.
  if (rises && falls) {
    return last_ == Way::kRising ? Changes{Way::kFalling, Way::kRising}
                                 : Changes{Way::kRising, Way::kFalling};
  }
  if (rises && last_ != Way::kRising) return {Way::kRising};
  if (falls && last_ != Way::kFalling) return {Way::kFalling};
  return {};
}

int ChangeCounter::InSecondBefore(platform::Ticks now) {
  while (!recent_.empty() && now - recent_.front() >= platform::kTicksPerSecond) {
    recent_.pop_front();
  }
  return static_cast<int>(recent_.size());
}

void ChangeCounter::Count(const Changes& changes, platform::Ticks now) {
  if (changes.count() == 0) return;
  InSecondBefore(now);
  for (int i = 0; i < changes.count(); ++i) recent_.push_back(now);
  last_ = changes.last();
}

}  // namespace gentle
