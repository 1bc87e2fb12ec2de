#pragma once
// Plays the presentation in real time in a window: the machine on a thread of its own, the
// window and its events on this one.
#include <string>

#include "host/session/session.h"
#include "host/viewer/viewer_settings.h"

namespace host {

// What only the window has.
struct WindowSettings {
  bool fullscreen = false;
  int scale = 3;  // a window of 320 x 240 times this
};

// The program's exit code; -1 with `error` set when no window could be opened.
int PlayInWindow(const WindowSettings& window, const ViewerSettings& viewer,
                 const SessionSettings& session, std::string& error);

}  // namespace host
