#include "host/window/window_stats.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace host {
namespace {

// Seconds from this process's start to now, by the boot-time clock the kernel counts it on.
double SecondsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  if (!std::getline(stat, line)) return -1;
  // Field 22 (starttime, in clock ticks since boot) counts from after the ")" ending the name.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int i = 3; i < 22 && fields >> field;) ++i;
  unsigned long long start_ticks = 0;
  if (!(fields >> start_ticks)) return -1;
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 -
         static_cast<double>(start_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

WindowStats::WindowStats() : host_refresh_(std::chrono::microseconds(16'667)) {}

void WindowStats::SetHostRefreshRate(int hz) {
  if (hz <= 0) hz = 60;
  host_refresh_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / hz));
}

void WindowStats::Taken(const Frame& frame, std::chrono::steady_clock::time_point now) {
  if (last_number_ >= 0 && frame.number > last_number_ + 1) {
    skipped_ += frame.number - last_number_ - 1;
  }
  last_number_ = frame.number;
  if (last_taken_ != std::chrono::steady_clock::time_point{}) {
    const double gap = std::chrono::duration<double>(now - last_taken_).count();
    // A pause or a seek is no refresh shown twice.
    if (gap < 0.5) {
      const double step = std::max(std::chrono::duration<double>(host_refresh_).count(),
                                   std::chrono::duration<double>(source_refresh_).count());
      repeated_ += std::max<int64_t>(std::llround(gap / step) - 1, 0);
      if (intervals_ == 0 || gap < interval_min_) interval_min_ = gap;
      if (intervals_ == 0 || gap > interval_max_) interval_max_ = gap;
      ++intervals_;
      interval_sum_ += gap;
      interval_squares_ += gap * gap;
    }
  }
  last_taken_ = now;
}

void WindowStats::Presented(const Frame& frame) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (presented_ == 0) first_on_screen_ = SecondsSinceProcessStart();
  ++presented_;
  if (now - frame.sampled_at > host_refresh_) ++late_;
  Taken(frame, now);
  constexpr platform::Rgb6 kWhite{63, 63, 63};
  const bool white = frame.mode == platform::kMode13h && frame.dac[0] == kWhite;
  if (white && !background_white_) flashes_.push_back({now, frame.tags.position, frame.tags.row});
  background_white_ = white;
}

void WindowStats::Unchanged(const Frame& frame) {
  if (!enabled_) return;
  ++unchanged_;
  Taken(frame, std::chrono::steady_clock::now());
}

WindowStats::~WindowStats() {
  if (!enabled_) return;
  std::fprintf(stderr,
               "window stats: presented %lld, late %lld, skipped %lld, repeated %lld, "
               "unchanged %lld, first on screen %.3f s after start\n",
               static_cast<long long>(presented_), static_cast<long long>(late_),
               static_cast<long long>(skipped_), static_cast<long long>(repeated_),
               static_cast<long long>(unchanged_), first_on_screen_);
  if (intervals_ > 0) {
    const double n = static_cast<double>(intervals_);
    const double mean = interval_sum_ / n;
    const double spread = std::sqrt(std::max(interval_squares_ / n - mean * mean, 0.0));
    std::fprintf(stderr,
                 "window intervals: %lld, mean %.3f ms, spread %.3f ms, least %.3f ms, "
                 "most %.3f ms; present delay %.3f ms\n",
                 static_cast<long long>(intervals_), mean * 1e3, spread * 1e3, interval_min_ * 1e3,
                 interval_max_ * 1e3,
                 std::chrono::duration<double, std::milli>(present_delay_).count());
  }
  for (const Flash& flash : flashes_) {
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(flash.shown.time_since_epoch());
    std::fprintf(stderr, "window flash: position %u row %u shown at %lld ns\n", flash.position,
                 flash.row, static_cast<long long>(ns.count()));
  }
}

}  // namespace host
