#include "host/viewer/replay_gate.h"

#include <algorithm>

namespace host {

void ReplayGate::Close(int target) {
  open_ = false;
  target_ = target;
  highest_seen_ = 0;
  target_refresh_ = -1;
}

void ReplayGate::CloseUntilRefresh(int64_t number) {
  open_ = false;
  target_refresh_ = number;
}

void ReplayGate::NotePosition(int position, platform::Ticks time) {
  // A new position, or the run gone back to before this one began (a replay from the start).
  std::lock_guard lock(starts_);
  if (position == current_.position && time >= current_.began) return;
  previous_ = current_;
  current_ = {position, time};
}

std::optional<platform::Ticks> ReplayGate::PositionBegan(int position) const {
  std::lock_guard lock(starts_);
  if (position == current_.position) return current_.began;
  if (position == previous_.position) return previous_.began;
  return std::nullopt;
}

void ReplayGate::OnRefresh(const platform::Refresh& refresh) {
  const int position = position_at_(refresh.time);
  NotePosition(position, refresh.time);
  if (!open_ && target_refresh_ >= 0) {
    if (refresh.number < target_refresh_) return;
    open_ = true;
    if (on_arrival_) on_arrival_();
  } else if (!open_) {
    highest_seen_ = std::max(highest_seen_, position);
    if (position < target_ && position >= highest_seen_) return;
    open_ = true;
    if (on_arrival_) on_arrival_();
  }
  next_.OnRefresh(refresh);
}

}  // namespace host
