#include "host/viewer/status_line.h"

namespace host {

bool StatusLine::Update(const ViewerStatus& status, Clock::time_point now) {
  if (status.arrivals != arrivals_) {
    arrivals_ = status.arrivals;
    arrived_at_ = now;
  }
  const bool just_arrived = arrivals_ != 0 && now - arrived_at_ < kAfterSeek;
  const std::string where =
      "position " + std::to_string(status.position) + " row " + std::to_string(status.row);
  std::string text;
  if (status.seeking) {
    text = "seeking position " + std::to_string(status.target);
  } else if (status.paused) {
    text = "paused - " + where;
  } else if (just_arrived) {
    text = where;
  }
  if (text == text_) return false;
  text_ = std::move(text);
  return true;
}

}  // namespace host
