#include "music/tick_log.h"

#include <algorithm>
#include <iterator>

namespace music {

std::deque<TickLog::LoggedTick>::const_iterator TickLog::TickAfter(int64_t frame) const {
  return std::upper_bound(ticks_.begin(), ticks_.end(), frame,
                          [](int64_t f, const LoggedTick& tick) { return f < tick.first_frame; });
}

SongPair TickLog::PairAt(int64_t frame) const {
  const auto after = TickAfter(frame);
  return after == ticks_.begin() ? ticks_.front().pair : std::prev(after)->pair;
}

int64_t TickLog::NextTickAfter(int64_t frame) const {
  return TickAfter(frame)->first_frame;
}

void TickLog::ForgetBefore(int64_t frame) {
  while (ticks_.size() > 2 && ticks_[1].first_frame < frame) ticks_.pop_front();
}

}  // namespace music
