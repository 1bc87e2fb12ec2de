#pragma once
// The time the viewer has watched, read off the refreshes shown: it moves on by the time between
// two refreshes that follow each other in the presentation, and by one refresh where they do not
// (a seek either way, a step, a start elsewhere, a pause resumed, a machine that fell behind), so
// it never goes back and never leaps: what was shown a moment ago stays a moment ago.
#include "platform/clock.h"
#include "platform/frame_sink.h"

namespace gentle {

class ShownClock {
 public:
  // The shown time of `refresh`, shown next.
  platform::Ticks Show(const platform::Refresh& refresh) {
    if (started_) {
      const platform::Ticks between = refresh.time - last_;
      shown_ += between > 0 && between <= kLongestFollowing ? between : platform::kTicksPerRefresh;
    }
    started_ = true;
    last_ = refresh.time;
    return shown_;
  }

 private:
  // Longer than this between two refreshes, and the second does not follow the first on screen.
  static constexpr platform::Ticks kLongestFollowing = platform::kTicksPerSecond / 4;

  bool started_ = false;
  platform::Ticks last_ = 0;
  platform::Ticks shown_ = 0;
};

}  // namespace gentle
