#include "host/record/record_progress.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace host {
namespace {

// Often enough to look alive, seldom enough to cost nothing.
constexpr auto kInterval = std::chrono::milliseconds(250);

}  // namespace

RecordProgress::RecordProgress(std::ostream& out, std::optional<platform::Ticks> length,
                               std::function<int64_t()> written)
    : out_(out),
      length_(length),
      written_(std::move(written)),
      start_(std::chrono::steady_clock::now()),
      last_shown_(start_) {}

void RecordProgress::OnRefresh(const Refresh& refresh) {
  now_ = refresh.time;
  if (std::chrono::steady_clock::now() - last_shown_ >= kInterval) Show(now_);
}

void RecordProgress::Show(platform::Ticks now) {
  const auto wall = std::chrono::steady_clock::now();
  last_shown_ = wall;
  const double elapsed = std::chrono::duration<double>(wall - start_).count();
  const double speed = elapsed > 0 ? platform::ToSeconds(now) / elapsed : 0;
  char line[160];
  int n = 0;
  if (length_ && *length_ > 0) {
    const double fraction =
        std::clamp(static_cast<double>(now) / static_cast<double>(*length_), 0.0, 1.0);
    n = std::snprintf(line, sizeof line, "vilkuset: recording %3d%%  ", static_cast<int>(fraction * 100));
  } else {
    n = std::snprintf(line, sizeof line, "vilkuset: recording  ");
  }
  n += std::snprintf(line + n, sizeof line - n, "%lld refreshes  %.1fx real time",
                     static_cast<long long>(written_()), speed);
  if (length_ && speed > 0) {
    const auto left =
        static_cast<long long>(std::max(0.0, platform::ToSeconds(*length_ - now)) / speed + 0.5);
    std::snprintf(line + n, sizeof line - n, "  %lld:%02lld left", left / 60, left % 60);
  }
  // Back to the line's start and clear it: the line is redrawn in place.
  out_ << '\r' << line << "\x1b[K" << std::flush;
  shown_ = true;
}

void RecordProgress::Finish(bool whole) {
  // The expected length is the run's end as the song walk saw it; the last refresh may stop
  // short of it by a fraction of one.
  if (whole && length_) now_ = std::max(now_, *length_);
  Show(now_);
  out_ << '\n' << std::flush;
}

}  // namespace host
