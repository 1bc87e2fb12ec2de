#pragma once
// The gentle stage on the display chain: every output (window, terminal, recording) shows what
// it passes on.
#include <atomic>

#include "host/display/display_chain.h"
#include "host/gentle/gentle_stage.h"

namespace gentle {

class GentleDisplayStage final : public host::DisplayStage {
 public:
  const host::Refresh& Apply(const host::Refresh& in) override {
    if (!seeing_) {
      if (in.tags.position < from_) return in;
      seeing_ = true;
    }
    if (!on_.load(std::memory_order_relaxed)) {
      stage_.Watch(in);
      return in;
    }
    const platform::Refresh& shown = stage_.Show(in);
    if (&shown == &in) return in;
    static_cast<platform::Refresh&>(out_) = shown;
    out_.tags = in.tags;
    return out_;
  }
  const GentleStage::Counts& counts() const { return stage_.counts(); }
  // Off, every refresh passes as it is (the stage still follows them); on again, it calms from
  // the next refresh. From any thread.
  void SetOn(bool on) { on_.store(on, std::memory_order_relaxed); }
  // Before the program starts: the refreshes before the first at song position `position` (or
  // later) pass unseen, as they are.
  void SeeFrom(int position) {
    from_ = position;
    seeing_ = false;
  }

 private:
  GentleStage stage_;
  host::Refresh out_{};
  std::atomic<bool> on_{true};
  int from_ = 0;
  bool seeing_ = true;
};

}  // namespace gentle
