#include "host/viewer/status_line.h"

#include <cstdio>

namespace host {

std::string MinutesSeconds(platform::Ticks t) {
  const auto seconds = static_cast<long long>(platform::ToSeconds(t < 0 ? 0 : t));
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  }
  return text;
}

void StatusLine::KeyPressed(std::string what, Clock::time_point now) {
  note_ = std::move(what);
  noted_at_ = now;
  noted_ = true;
}

bool StatusLine::Update(const ViewerStatus& status, Clock::time_point now) {
  if (status.arrivals != arrivals_) {
    arrivals_ = status.arrivals;
    arrived_at_ = now;
  }
  const bool just_arrived = arrivals_ != 0 && now - arrived_at_ < kAfterSeek;
  const bool just_keyed = noted_ && now - noted_at_ < kAfterSeek;
  std::string where =
      "position " + std::to_string(status.position) + " row " + std::to_string(status.row);
  if (length_) {
    if (*status.scene != '\0') where += std::string(" - ") + status.scene;
    where += " - " + MinutesSeconds(status.elapsed) + " / " +
             (length_->loops ? std::string("looping") : MinutesSeconds(length_->pass));
  }
  if (just_keyed && !note_.empty()) where += " - " + note_;
  if (just_arrived && status.unreached >= 0)
    where = "the song started over without reaching position " + std::to_string(status.unreached) +
            " - " + where;
  std::string text;
  if (status.seeking) {
    text = "seeking position " + std::to_string(status.target);
  } else if (status.paused) {
    text = "paused - " + where;
  } else if (just_arrived || just_keyed) {
    text = where;
  }
  if (text == text_) return false;
  text_ = std::move(text);
  return true;
}

}  // namespace host
