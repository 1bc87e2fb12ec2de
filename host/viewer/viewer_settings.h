#pragma once
// What the viewer's outputs (the window, the terminal) share beyond the session's settings: how
// long the presentation runs, for the time in the status line, and what the screenshot key does.
#include <functional>
#include <optional>
#include <string>

#include "host/display/frame_exchange.h"
#include "host/viewer/status_line.h"
#include "platform/clock.h"

namespace host {

struct ViewerSettings {
  std::optional<ShowLength> length = std::nullopt;  // unset: the line leaves out the time
  // Writes the frame shown; what the status line says of it. Unset: the key does nothing.
  std::function<std::string(const Frame&)> screenshot = {};
};

}  // namespace host
