#pragma once
// Where the viewer stands, and what the viewer's keys ask for: the same for every output (the
// window, the terminal, the page), whatever it reads the keys from.
#include <cstdint>

#include "platform/clock.h"

namespace host {

struct ViewerStatus {
  bool paused = false;
  bool seeking = false;  // a replay is on its way to `target`
  int target = 0;
  uint16_t position = 0;  // the song pair of the newest refresh shown
  uint16_t row = 0;
  uint32_t arrivals = 0;              // seeks that have landed so far
  const char* scene = "";             // the newest refresh's scene
  int64_t refresh = -1;               // its number
  platform::Ticks elapsed = 0;        // its time, from the start
  platform::Ticks into_position = 0;  // how long its song position has been shown
  bool operator==(const ViewerStatus&) const = default;
};

enum class ViewerCommand {
  kTogglePause,
  kPrevious,  // to the start of the position shown, when more than a second into it, else the one
              // before
  kNext,
  kFromStart,
  kQuit,
  kStepForward,  // one refresh on, while paused
  kStepBack,     // one refresh back, while paused
  kMute,
  kVolumeDown,
  kVolumeUp,
  kScreenshot,  // the output writes the refresh it shows
  kFullScreen,  // the window's; no other output has one
  kInside,      // the output's own: the inside view beside the picture, on or off
};

}  // namespace host
