#include "host/window/window_stats.h"

#include <unistd.h>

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

WindowStats::WindowStats() : host_refresh_(std::chrono::microseconds(16'667)) {
  const char* env = std::getenv("VILKUSET_STATS");
  enabled_ = env != nullptr && std::string(env) == "1";
}

void WindowStats::SetHostRefreshRate(int hz) {
  if (hz <= 0) hz = 60;
  host_refresh_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / hz));
}

void WindowStats::Presented(const Frame& frame) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (presented_ == 0) first_on_screen_ = SecondsSinceProcessStart();
  ++presented_;
  if (now - frame.sampled_at > host_refresh_) ++late_;
  if (last_number_ >= 0 && frame.number > last_number_ + 1) {
    skipped_ += frame.number - last_number_ - 1;
  }
  last_number_ = frame.number;
}

void WindowStats::Unchanged(const Frame& frame) {
  ++unchanged_;
  last_number_ = frame.number;
}

WindowStats::~WindowStats() {
  if (!enabled_) return;
  std::fprintf(stderr,
               "window stats: presented %lld, late %lld, skipped %lld, unchanged %lld, "
               "first on screen %.3f s after start\n",
               static_cast<long long>(presented_), static_cast<long long>(late_),
               static_cast<long long>(skipped_), static_cast<long long>(unchanged_),
               first_on_screen_);
}

}  // namespace host
