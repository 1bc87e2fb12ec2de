#pragma once
// What the window did, told on standard error as it closes when VILKUSET_STATS=1: refreshes
// presented, skipped (replaced before the window took them), repeated (a display refresh went
// by with no new one), late (on screen more than one host refresh after the machine sampled
// them), and when the first one reached the screen; the intervals between the refreshes taken
// and the mean delay from hand-over to screen. Then one
// line for each flash: a refresh shown with the background (colour 0) white after one without,
// the song pair it was sampled on and when it was shown on the steady clock, so that a check can
// set it against the moment the sound server played that row.
#include <chrono>
#include <cstdint>
#include <vector>

#include "host/display/frame_exchange.h"

namespace host {

class WindowStats {
 public:
  WindowStats();
  // Told on standard error as the window closes, or not (the default).
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  ~WindowStats();
  WindowStats(const WindowStats&) = delete;
  WindowStats& operator=(const WindowStats&) = delete;

  // The host's refresh, for what counts as late; 0 or less keeps 60 Hz.
  void SetHostRefreshRate(int hz);
  // The machine's refresh, for what counts as repeated (the longer of the two is one step).
  void SetSourceRefresh(std::chrono::nanoseconds refresh) { source_refresh_ = refresh; }
  // The delay from hand-over to screen the window measures now.
  void SetPresentDelay(std::chrono::nanoseconds delay) { present_delay_ = delay; }
  // `frame` has just been presented (or found unchanged and left on screen).
  void Presented(const Frame& frame);
  void Unchanged(const Frame& frame);

 private:
  // A new refresh taken now: its number and the gap since the last one.
  void Taken(const Frame& frame, std::chrono::steady_clock::time_point now);

  bool enabled_ = false;
  std::chrono::steady_clock::duration host_refresh_;
  std::chrono::nanoseconds source_refresh_{0};
  std::chrono::nanoseconds present_delay_{0};
  int64_t presented_ = 0, late_ = 0, skipped_ = 0, unchanged_ = 0, repeated_ = 0;
  int64_t last_number_ = -1;
  std::chrono::steady_clock::time_point last_taken_{};
  // Intervals between refreshes taken, in seconds: count, sum, sum of squares, least, most.
  int64_t intervals_ = 0;
  double interval_sum_ = 0, interval_squares_ = 0, interval_min_ = 0, interval_max_ = 0;
  double first_on_screen_ = -1;  // seconds since the process started
  struct Flash {
    std::chrono::steady_clock::time_point shown;
    uint16_t position, row;
  };
  std::vector<Flash> flashes_;
  bool background_white_ = false;
};

}  // namespace host
