#pragma once
// The machine's clock in the browser: the page's monotonic time, and sleeps that hand the thread
// back to its event loop (ASYNCIFY), so that the page draws and plays meanwhile.
// While paused the clock stands still; it goes on from the same moment on resuming.
#include "host/session/host_clock.h"

namespace host::web {

class BrowserClock final : public HostClock {
 public:
  // Now() starts at `from`: a run that replayed in virtual time up to there goes on from it.
  explicit BrowserClock(platform::Ticks from = 0);
  platform::Ticks Now() const override;
  void Spend(platform::Ticks) override {}
  void SleepUntil(platform::Ticks t) override;
  void Interrupt() override { interrupted_ = true; }
  bool IsVirtual() const override { return false; }

  void Pause() override;
  void Resume() override;
  bool Paused() const { return paused_; }

 private:
  double MillisecondsNow() const;  // since the clock was made, pauses left out

  platform::Ticks from_;
  double start_ms_;
  double paused_at_ms_ = 0;
  double paused_total_ms_ = 0;
  bool paused_ = false;
  bool interrupted_ = false;
};

}  // namespace host::web
