#pragma once
// The clock of a machine a viewer watches: its time moves only by the machine's own costs and
// waits, exactly as the virtual clock's does, so that a run shows what a recording of it shows,
// refresh for refresh. It is held back so that it never runs ahead of a reference: the host's
// own clock, or, while a song plays through a sound output, the moment the viewer hears. A host
// slower than the period machine falls behind and catches up; it never skips a refresh.
#include <atomic>
#include <functional>
#include <optional>

#include "platform/clock.h"

namespace platform {

class PacedClock final : public Clock {
 public:
  // Where the viewer stands now in machine time; unset when it cannot say (an output gone).
  using Reference = std::function<std::optional<Ticks>()>;

  // Counts on from `from`, held back by `host` (which must outlive it, and which stands still
  // while the viewer pauses).
  PacedClock(Clock& host, Ticks from);

  Ticks Now() const override { return now_.load(std::memory_order_relaxed); }
  void Spend(Ticks cost) override;
  void SleepUntil(Ticks t) override;
  void Interrupt() override;
  bool IsVirtual() const override { return false; }
  bool Exact() const override { return true; }

  // From now on held back by `reference` instead of the host's clock; an empty one goes back to
  // the host's clock, counting on from where the viewer was seen last. On the machine's thread.
  void FollowReference(Reference reference);

 private:
  // Where the viewer stands: the reference's moment, or the host clock's.
  Ticks ViewerNow();
  // Returns once the viewer has reached `t`, or at an interrupt.
  void HoldUntil(Ticks t);
  void FollowHost();

  Clock& host_;
  std::atomic<Ticks> now_;
  Ticks host_offset_ = 0;  // the host clock's reading minus the viewer's moment
  Ticks last_viewer_ = 0;  // where the viewer was seen last: the host's clock goes on from it
  Reference reference_;
  std::optional<Ticks> stalled_at_;  // the reference's moment when it was found stalled
  std::atomic<bool> interrupted_{false};
};

}  // namespace platform
