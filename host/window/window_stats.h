#pragma once
// What the window did, told on standard error as it closes when VILKUSET_STATS=1: refreshes
// presented, skipped (replaced before the window took them), late (on screen more than one host
// refresh after the machine sampled them), and when the first one reached the screen.
#include <chrono>
#include <cstdint>

#include "host/display/frame_exchange.h"

namespace host {

class WindowStats {
 public:
  WindowStats();
  ~WindowStats();
  WindowStats(const WindowStats&) = delete;
  WindowStats& operator=(const WindowStats&) = delete;

  // The host's refresh, for what counts as late; 0 or less keeps 60 Hz.
  void SetHostRefreshRate(int hz);
  // `frame` has just been presented (or found unchanged and left on screen).
  void Presented(const Frame& frame);
  void Unchanged(const Frame& frame);

 private:
  bool enabled_ = false;
  std::chrono::steady_clock::duration host_refresh_;
  int64_t presented_ = 0, late_ = 0, skipped_ = 0, unchanged_ = 0;
  int64_t last_number_ = -1;
  double first_on_screen_ = -1;  // seconds since the process started
};

}  // namespace host
