#pragma once
// A virtual X server for window checks, and what a window manager does to the program's
// window. Kept apart from the tests: Xlib's macros clash with GoogleTest's names.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// Xvfb on a free display number, which it reports once it is ready.
class VirtualDisplay {
 public:
  // `screen`: Xvfb's WxHxD.
  explicit VirtualDisplay(const char* screen = "1280x1024x24");
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& Name() const { return name_; }  // ":N"; empty if Xvfb did not start

  // Waits for a top-level window with this title; false if none appears in time.
  bool WaitForWindow(const char* title, std::chrono::milliseconds deadline);
  // Sends that window what a window manager sends when the user closes it: WM_DELETE_WINDOW.
  void RequestClose();
  // Whether that window has been destroyed since (SDL replaces the window it shows first when
  // the renderer wants one of another kind).
  bool WindowGone();
  // Presses and lets go a key (an X keysym name: "space", "Right", "Escape") in that window.
  void PressKey(const char* keysym);
  // Moves that window to the screen's corner and resizes it, as a user would (there is no
  // window manager).
  void Resize(int width, int height);
  // That window's title now.
  std::string Title();

  struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
  };
  // What that window shows now, as the screen has it; empty if it cannot be read.
  Picture Capture();

 private:
  pid_t pid_ = -1;
  std::string name_;
  void* display_ = nullptr;  // Display*
  unsigned long window_ = 0;
};

}  // namespace e2e
