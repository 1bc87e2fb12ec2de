#pragma once
// The machine's clock in the browser: the page's monotonic time, and sleeps that hand the thread
// back to its event loop (ASYNCIFY), so that the page draws and plays meanwhile.
// While paused the clock stands still; it goes on from the same moment on resuming.
#include "platform/clock.h"

namespace host::web {

class BrowserClock final : public platform::Clock {
 public:
  BrowserClock();
  platform::Ticks Now() const override;
  void Spend(platform::Ticks) override {}
  void SleepUntil(platform::Ticks t) override;
  void Interrupt() override { interrupted_ = true; }
  bool IsVirtual() const override { return false; }

  void Pause();
  void Resume();
  bool Paused() const { return paused_; }

 private:
  double MillisecondsNow() const;  // of the clock, pauses left out

  double start_ms_;
  double paused_at_ms_ = 0;
  double paused_total_ms_ = 0;
  bool paused_ = false;
  bool interrupted_ = false;
};

}  // namespace host::web
