#include "host/viewer/loudness.h"

#include <algorithm>

namespace host {

void ViewerLoudness::Down() {
  muted_ = false;
  percent_ = std::max(0, percent_ - kStep);
}

void ViewerLoudness::Up() {
  muted_ = false;
  percent_ = std::min(100, percent_ + kStep);
}

std::string ViewerLoudness::Text() const {
  return muted_ ? "muted" : "volume " + std::to_string(percent_) + "%";
}

int PreviousTarget(int position, double seconds_into) {
  return seconds_into > 1.0 ? position : std::max(0, position - 1);
}

}  // namespace host
