#pragma once
// The line an output shows about where the viewer stands ("paused - position 12 row 0"): in a
// window's title, on a terminal's bottom line, under the page's picture; never over the picture.
#include <chrono>
#include <string>

#include "host/viewer/viewer_status.h"

namespace host {

class StatusLine {
 public:
  using Clock = std::chrono::steady_clock;
  // How long where a seek landed stays said.
  static constexpr auto kAfterSeek = std::chrono::seconds(2);

  // Takes the runner's status at `now`; true when the text to show has changed.
  bool Update(const ViewerStatus& status, Clock::time_point now);
  // "" while the presentation simply plays.
  const std::string& text() const { return text_; }

 private:
  uint32_t arrivals_ = 0;
  Clock::time_point arrived_at_{};
  std::string text_;
};

}  // namespace host
