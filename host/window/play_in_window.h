#pragma once
// Plays the presentation in real time in a window: the machine on a thread of its own, the
// window and its events on this one.
#include <string>

#include "host/session/session.h"
#include "host/viewer/viewer_settings.h"

namespace host {

// When the window presents: on its display's grid, the newest refresh each time; as each
// refresh of the machine falls due, without waiting for the grid; auto picks.
enum class PresentChoice { kAuto, kDisplay, kSource };
// The emulated display's refresh: the VGA's own 70.086 Hz, or the host display's (a viewing
// choice for the window; recordings keep the VGA's).
enum class VgaRate { kVga, kHost };

// What only the window has.
struct WindowSettings {
  bool fullscreen = false;
  int scale = 3;  // a window of 320 x 240 times this
  PresentChoice present = PresentChoice::kAuto;
  VgaRate vga_rate = VgaRate::kVga;
};

// The program's exit code; -1 with `error` set when no window could be opened.
int PlayInWindow(const WindowSettings& window, const ViewerSettings& viewer,
                 const SessionSettings& session, std::string& error);

}  // namespace host
