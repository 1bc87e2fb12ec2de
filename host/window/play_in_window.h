#pragma once
// Plays the presentation in real time in a window: the machine on a thread of its own, the
// window and its events on this one.
#include <functional>
#include <string>

#include "host/display/frame_exchange.h"
#include "host/runner/program_runner.h"
#include "host/viewer/viewer_settings.h"
#include "music/kit_options.h"

namespace host {

// When the window presents: on its display's grid, the newest refresh each time; as each
// refresh of the machine falls due, without waiting for the grid; auto picks.
enum class PresentChoice { kAuto, kDisplay, kSource };
// The emulated display's refresh: the VGA's own 70.086 Hz, or the host display's (a viewing
// choice for the window, made where the session's settings are made; recordings keep the VGA's).
enum class VgaRate { kVga, kHost };

// What only the window has.
struct WindowSettings {
  bool fullscreen = false;
  int scale = 3;  // a window of 320 x 240 times this
  PresentChoice present = PresentChoice::kAuto;
  std::string painter = {};  // renderer, surface or xrender; empty: the window picks
  bool stats = false;        // what the window did, and the flashes, told as it closes
  music::KitOptions song = {};  // the song played: the inside view's patterns
  // Told of each refresh just after the window has shown it (a test's view of the window).
  std::function<void(const Frame&)> shown = {};
};

// Plays `runner`'s session, which has not started, in a window; SDL's video is open (a
// WindowVideo). The program's exit code; -1 with `error` set when no window could be opened.
int PlayInWindow(ProgramRunner& runner, const WindowSettings& window, const ViewerSettings& viewer,
                 std::string& error);

}  // namespace host
