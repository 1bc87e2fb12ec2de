#pragma once
// Time on the emulated PC, counted in periods of the VGA dot clock (25.175 MHz).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

using Ticks = int64_t;

inline constexpr Ticks kTicksPerSecond = 25'175'000;
inline constexpr Ticks kDotsPerLine = 800;
inline constexpr Ticks kLinesPerRefresh = 449;
// 25.175 MHz / (800 x 449) = 70.086 refreshes a second.
inline constexpr Ticks kTicksPerRefresh = kDotsPerLine * kLinesPerRefresh;

inline constexpr double ToSeconds(Ticks t) {
  return static_cast<double>(t) / kTicksPerSecond;
}
inline constexpr Ticks FromSeconds(double s) {
  return static_cast<Ticks>(s * kTicksPerSecond);
}
// Index of the audio sample that is playing at time t, for a stream started at time 0.
inline constexpr int64_t SampleAt(Ticks t, int rate) {
  return t * rate / kTicksPerSecond;
}
// The first moment at which sample s plays.
inline constexpr Ticks TimeOfSample(int64_t s, int rate) {
  return (s * kTicksPerSecond + rate - 1) / rate;
}

// One clock drives the emulated PC: the host's steady clock, or a virtual one that moves only
// when the machine works or waits.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Ticks Now() const = 0;
  // Work that takes `cost`: the virtual clock moves on, real time passes by itself.
  virtual void Spend(Ticks cost) = 0;
  // Returns at `t` or later, or early once Interrupt() has been called.
  virtual void SleepUntil(Ticks t) = 0;
  // Ends every present and future sleep at once; safe from any thread.
  virtual void Interrupt() = 0;
  virtual bool IsVirtual() const = 0;
  // Whether its time moves only by the machine's costs and waits, as the virtual clock's does:
  // then the machine shows every refresh, and a frame costs what it writes.
  virtual bool Exact() const { return IsVirtual(); }
};

class VirtualClock final : public Clock {
 public:
  Ticks Now() const override { return now_; }
  void Spend(Ticks cost) override { now_ += cost; }
  void SleepUntil(Ticks t) override {
    if (t > now_) now_ = t;
  }
  void Interrupt() override {}
  bool IsVirtual() const override { return true; }

 private:
  Ticks now_ = 0;
};

class RealClock final : public Clock {
 public:
  // Now() starts at `from`: a machine that ran in virtual time up to there goes on in real time.
  explicit RealClock(Ticks from = 0) { StartAt(from); }
  Ticks Now() const override;
  void Spend(Ticks) override {}
  // Also waits out a pause: time that stands still brings no deadline closer.
  void SleepUntil(Ticks t) override;
  void Interrupt() override;
  bool IsVirtual() const override { return false; }

  // From now on Now() counts on from `from`. Call it before the clock is shared.
  void StartAt(Ticks from);
  // Time stands still from Pause() until Resume(); both are safe from any thread.
  void Pause();
  void Resume();

 private:
  // Host time in nanoseconds of the steady clock.
  static int64_t HostNs();

  // The host time at which Now() was 0, moved on by every pause; odd `version_` while the two
  // are being changed, so that Now() never sees one without the other.
  std::atomic<uint64_t> version_{0};
  std::atomic<int64_t> origin_ns_{0};
  std::atomic<int64_t> paused_at_ns_{-1};  // -1: running
  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> interrupted_{false};
};

}  // namespace platform
