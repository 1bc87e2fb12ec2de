#pragma once
// SDL's video subsystem for the length of a scope, opened before the session is made: the
// display's refresh rate can then set the machine's (--vga-rate host) where the settings are made.
#include <string>

namespace host {

class WindowVideo {
 public:
  // SDL's own signal handlers stay off: the runner takes Ctrl+C and SIGTERM (SDL's would make
  // them a window close, exit code 0).
  WindowVideo();
  ~WindowVideo();
  WindowVideo(const WindowVideo&) = delete;
  WindowVideo& operator=(const WindowVideo&) = delete;

  bool ok() const { return ok_; }
  // Why no window can open, when not ok().
  const std::string& error() const { return error_; }
  // Refreshes a second of the desktop the window opens on; 60 when it does not say.
  int DesktopHz() const;

 private:
  bool ok_ = false;
  std::string error_;
};

}  // namespace host
