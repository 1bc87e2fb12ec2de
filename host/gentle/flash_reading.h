#pragma once
// One measure (luminance or red amount) read one way: pixel by pixel, or over patches as the
// eye sees it; its swings and the picture's changes they count. The four readings together
// are what a picture shown must pass.
#include <array>
#include <cstdint>

#include "host/gentle/change_counter.h"
#include "host/gentle/colour_measures.h"
#include "host/gentle/patch_swings.h"
#include "host/gentle/swing_tracker.h"

namespace gentle {

enum class ReadingKind { kPerPixel, kOverPatches };
enum class Measured { kLuminance, kRed };

class FlashReading {
 public:
  FlashReading(ReadingKind kind, Measured measured);

  // The changes that showing this picture next would count. With `keep`, what it would do is
  // kept for ShowPreviewed (which then shows exactly this picture).
  Changes Preview(const uint8_t* indices, const PaletteMeasures& m, bool keep = true);
  // The changes that holding the picture last previewed would count after it: a sweep of
  // patches it completes (none pixel by pixel, and none once its own changes are counted).
  Changes HeldAfterPreviewed() const;
  // The shares of the picture swinging each way by the last Preview.
  const Shares& LookedAt() const { return looked_at_shares_; }
  // Shows the picture last previewed with `keep` at `now`, counting its change.
  void ShowPreviewed(platform::Ticks now);
  // Preview and ShowPreviewed at once.
  Changes Show(const uint8_t* indices, const PaletteMeasures& m, platform::Ticks now);

  ChangeCounter& changes() { return changes_; }
  const ChangeCounter& changes() const { return changes_; }
  ReadingKind kind() const { return kind_; }
  Measured measured() const { return measured_; }

 private:
  const float* Values(const PaletteMeasures& m) const;

  ReadingKind kind_;
  Measured measured_;
  SwingTracker pixels_;
  PatchSwings patches_;
  ChangeCounter changes_;
  Changes previewed_;
  Changes looked_at_;  // by the last Preview, kept or not
  Shares looked_at_shares_;
};

// All four readings, as one stream of refreshes moves them on.
class FlashReadings {
 public:
  FlashReadings();
  std::array<FlashReading, 4>& all() { return readings_; }
  const std::array<FlashReading, 4>& all() const { return readings_; }

 private:
  std::array<FlashReading, 4> readings_;
};

}  // namespace gentle
