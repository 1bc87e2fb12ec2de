#pragma once
// Where the viewer stands, and what the viewer's keys ask for: the same for every output (the
// window, the terminal, the page), whatever it reads the keys from.
#include <cstdint>

namespace host {

struct ViewerStatus {
  bool paused = false;
  bool seeking = false;  // a replay is on its way to `target`
  int target = 0;
  uint16_t position = 0;  // the song pair of the newest refresh shown
  uint16_t row = 0;
  uint32_t arrivals = 0;  // seeks that have landed so far
  bool operator==(const ViewerStatus&) const = default;
};

enum class ViewerCommand { kTogglePause, kPrevious, kNext, kFromStart, kQuit };

}  // namespace host
