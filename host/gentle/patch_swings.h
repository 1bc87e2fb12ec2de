#pragma once
// The swings of one measure as the eye sees them: the mean over each 8 x 8 patch of the
// picture, refresh after refresh. A patch swings as a single pixel does (see SwingTracker).
//
// The picture's change is counted from the patches that swing the same way one after another
// within a few refreshes, each still holding its new level at the last of them: a flash drawn
// at once and one drawn as a wipe count alike, while patches flickering out of step (each
// swinging back within a refresh or two) never add up to a change.
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "host/gentle/flash_rules.h"
#include "host/gentle/swing_tracker.h"

namespace gentle {

// The mean of `value[indices[p]]` over each patch, row by row.
using PatchMeans = std::array<float, kPatches>;
void MeanOverPatches(const uint8_t* indices, const float* value, PatchMeans& means);

class PatchSwings {
 public:
  explicit PatchSwings(float swing, float darker_below = std::numeric_limits<float>::infinity());

  // The shares of the picture (0..1) that would count together, each way, were this picture
  // shown next: the patches whose latest swing went that way within the last kSweepRefreshes
  // refreshes (this one included) and after the last change counted. Kept for ShowPreviewed.
  Shares Preview(const uint8_t* indices, const float* value);
  // The shares that would count together, each way, were the picture last previewed shown and
  // then held: the swings of the span that holding it would complete.
  const Shares& HeldAfterPreviewed() const { return held_after_; }
  // Shows the picture last previewed: each patch's state moves on.
  void ShowPreviewed();
  // A change was counted at the refresh last shown: the swings up to it are spent.
  void Counted() { spent_through_ = shown_ - 1; }

 private:
  struct Patch {
    SwingTracker::Pixel state;
    int64_t swung_at = std::numeric_limits<int64_t>::min() / 2;  // refresh of its latest swing
  };

  // The picture whose means are in means_, so that showing it again costs a compare.
  bool SameAsMeasured(const uint8_t* indices, const float* value) const;

  std::array<Patch, kPatches> patches_{};
  std::vector<uint8_t> measured_indices_;
  std::array<float, 256> measured_values_{};
  std::array<Patch, kPatches> pending_{};
  PatchMeans means_{};
  Shares held_after_;
  float swing_;
  float darker_below_;
  int64_t shown_ = 0;  // refreshes shown so far; the next one is numbered this
  int64_t spent_through_ = -1;
};

}  // namespace gentle
