#include "host/viewer/replay_gate.h"

#include <algorithm>

namespace host {

void ReplayGate::Close(int target) {
  open_ = false;
  target_ = target;
  highest_seen_ = 0;
  fell_short_ = false;
  target_refresh_ = -1;
}

void ReplayGate::CloseUntilRefresh(int64_t number) {
  open_ = false;
  fell_short_ = false;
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
  const SongPlace place = place_at_(refresh.time);
  NotePosition(place.position, refresh.time);
  if (!open_ && target_refresh_ >= 0) {
    if (refresh.number < target_refresh_) return;
    open_ = true;
    if (on_arrival_) on_arrival_();
  } else if (!open_) {
    highest_seen_ = std::max(highest_seen_, place.position);
    // A song of one position starts over without its position going back: its loop count says.
    const bool started_over = place.loops > 0 || place.position < highest_seen_;
    if (place.position < target_ && !started_over) return;
    fell_short_ = place.position < target_;
    open_ = true;
    if (on_arrival_) on_arrival_();
  }
  next_.OnRefresh(refresh);
}

}  // namespace host
