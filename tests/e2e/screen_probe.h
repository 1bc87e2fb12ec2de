#pragma once
// An eye on the X server's own picture, independent of what the program says of itself: a
// thread of its own reads one row across the middle of the screen from the root window about
// every half millisecond and notes, on the steady clock, each moment most of that row turns
// white after it was not. Kept apart from the tests: Xlib's macros clash with GoogleTest's.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

class ScreenProbe {
 public:
  // Watches display `name` (":N") from now on; Ok() is false if it cannot be opened.
  explicit ScreenProbe(const std::string& name);
  ~ScreenProbe();
  ScreenProbe(const ScreenProbe&) = delete;
  ScreenProbe& operator=(const ScreenProbe&) = delete;

  bool Ok() const { return display_ != nullptr; }
  // Stops watching; the moments the row turned white, in order.
  std::vector<std::chrono::steady_clock::time_point> Stop();
  // How many times the row was read.
  long Reads() const { return reads_.load(); }

 private:
  void Watch();

  void* display_ = nullptr;  // Display*
  std::atomic<bool> stop_{false};
  std::atomic<long> reads_{0};
  std::vector<std::chrono::steady_clock::time_point> whites_;
  std::thread thread_;
};

}  // namespace e2e
