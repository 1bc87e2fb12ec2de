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

void ReplayGate::OnRefresh(const platform::Refresh& refresh) {
  if (!open_ && target_refresh_ >= 0) {
    if (refresh.number < target_refresh_) return;
    open_ = true;
    if (on_arrival_) on_arrival_();
  } else if (!open_) {
    const int position = position_at_(refresh.time);
    highest_seen_ = std::max(highest_seen_, position);
    if (position < target_ && position >= highest_seen_) return;
    open_ = true;
    if (on_arrival_) on_arrival_();
  }
  next_.OnRefresh(refresh);
}

}  // namespace host
