#pragma once
// The picture's changes of one measure, as the flash rules count them: a change is counted when
// the pixels completing a swing the same way on the same refresh cover the flash area, and only
// if the picture's last counted change went the other way (a flash is a pair of opposing
// changes). Where a flash area swings up and another down on the same refresh, that refresh
// counts both: the picture flashes though its mean may not move. Keeps the times of the changes
// counted within the last second.
#include <deque>

#include "host/gentle/swing_tracker.h"
#include "platform/clock.h"

namespace gentle {

enum class Way : int8_t { kNone, kRising, kFalling };

// What one refresh counts: no change, one, or two opposing ones (`first`, then `second`).
struct Changes {
  Way first = Way::kNone;
  Way second = Way::kNone;

  int count() const { return (first != Way::kNone) + (second != Way::kNone); }
  // The way of the last change counted, kNone for none.
  Way last() const { return second != Way::kNone ? second : first; }
  bool operator==(const Changes&) const = default;
};

class ChangeCounter {
 public:
  // The changes that a refresh with these shares would count.
  Changes Counts(const Shares& shares) const;
  // Changes counted less than a second before `now`.
  int InSecondBefore(platform::Ticks now);
  void Count(const Changes& changes, platform::Ticks now);
  Way last() const { return last_; }

 private:
  Way last_ = Way::kNone;
  std::deque<platform::Ticks> recent_;
};

}  // namespace gentle
