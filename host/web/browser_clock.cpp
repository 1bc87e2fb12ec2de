#include "host/web/browser_clock.h"

#include <emscripten.h>

#include <cmath>

namespace host::web {
namespace {

// A sleep while paused looks again this often.
constexpr double kPausedNapMs = 50;

}  // namespace

BrowserClock::BrowserClock(platform::Ticks from) : from_(from), start_ms_(emscripten_get_now()) {}

double BrowserClock::MillisecondsNow() const {
  const double now = paused_ ? paused_at_ms_ : emscripten_get_now();
  return now - start_ms_ - paused_total_ms_;
}

platform::Ticks BrowserClock::Now() const {
  return from_ +
         static_cast<platform::Ticks>(MillisecondsNow() * (platform::kTicksPerSecond / 1000.0));
}

void BrowserClock::SleepUntil(platform::Ticks t) {
  const double deadline_ms = static_cast<double>(t - from_) * 1000.0 / platform::kTicksPerSecond;
  while (!interrupted_) {
    const double left = paused_ ? kPausedNapMs : deadline_ms - MillisecondsNow();
    if (left <= 0) return;
    // Whole milliseconds, rounded up: a wake-up a little late never shows, one early would
    // sleep again.
    emscripten_sleep(static_cast<unsigned>(std::ceil(left)));
  }
}

void BrowserClock::Pause() {
  if (paused_) return;
  paused_at_ms_ = emscripten_get_now();
  paused_ = true;
}

void BrowserClock::Resume() {
  if (!paused_) return;
  paused_total_ms_ += emscripten_get_now() - paused_at_ms_;
  paused_ = false;
}

}  // namespace host::web
