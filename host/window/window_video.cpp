#include "host/window/window_video.h"

#include <SDL.h>

#include <cstdlib>

#include "host/window/x_errors.h"

namespace host {
namespace {

// Which of SDL's video drivers can show a window here. Left to itself SDL falls back to its
// off-screen driver, which opens "windows" that nobody sees; a driver named in SDL_VIDEODRIVER
// is taken as asked.
const char* VideoDrivers() {
  if (std::getenv("SDL_VIDEODRIVER") != nullptr) return nullptr;
  if (std::getenv("WAYLAND_DISPLAY") != nullptr) return "wayland,x11";
  if (std::getenv("DISPLAY") != nullptr) return "x11";
  return "";
}

}  // namespace

WindowVideo::WindowVideo() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char* drivers = VideoDrivers();
  if (drivers != nullptr && *drivers == '\0') {
    error_ = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return;
  }
  if (drivers != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
  // Before SDL's start: SDL keeps the handler it finds, calls it from its own and puts it back
  // as it closes its connections, when an error left over would otherwise reach Xlib's.
  KeepXErrorsFromEnding();
  ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!ok_) error_ = SDL_GetError();
}

WindowVideo::~WindowVideo() {
  if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int WindowVideo::DesktopHz() const {
  SDL_DisplayMode mode{};
  if (!ok_ || SDL_GetCurrentDisplayMode(0, &mode) != 0 || mode.refresh_rate <= 0) return 60;
  return mode.refresh_rate;
}

}  // namespace host
