#include "tests/e2e/screen_probe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace e2e {

ScreenProbe::ScreenProbe(const std::string& name) {
  display_ = XOpenDisplay(name.c_str());
  if (display_ != nullptr) thread_ = std::thread([this] { Watch(); });
}

ScreenProbe::~ScreenProbe() {
  Stop();
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

std::vector<std::chrono::steady_clock::time_point> ScreenProbe::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  return whites_;
}

void ScreenProbe::Watch() {
  auto* display = static_cast<Display*>(display_);
  const Window root = DefaultRootWindow(display);
  const int screen_w = DisplayWidth(display, DefaultScreen(display));
  const int screen_h = DisplayHeight(display, DefaultScreen(display));
  // The middle fifth of the screen across, where a centred window's picture is.
  const int x = screen_w * 2 / 5, w = screen_w / 5, y = screen_h / 2;
  bool white = false;
  while (!stop_) {
    const auto asked = std::chrono::steady_clock::now();
    XImage* image = XGetImage(display, root, x, y, static_cast<unsigned>(w), 1, AllPlanes, ZPixmap);
    // Between the question and the answer: the server draws what it is sent in order, so the
    // row is what the screen showed at some moment of that round trip.
    const auto now = asked + (std::chrono::steady_clock::now() - asked) / 2;
    if (image != nullptr) {
      int whites = 0;
      for (int i = 0; i < w; ++i)
        if ((XGetPixel(image, i, 0) & 0xFFFFFF) == 0xFFFFFF) ++whites;
      XDestroyImage(image);
      ++reads_;
      const bool now_white = whites * 2 > w;
      if (now_white && !white) whites_.push_back(now);
      white = now_white;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

}  // namespace e2e
