#include "host/gentle/patch_swings.h"

#include <algorithm>
#include <cstring>

namespace gentle {

void MeanOverPatches(const uint8_t* indices, const float* value, PatchMeans& means) {
  if (std::all_of(value, value + 256, [v = value[0]](float x) { return x == v; })) {
    means.fill(value[0]);
    return;
  }
  constexpr int kWidth = kPatchColumns * kPatchSide;
  for (int row = 0; row < kPatchRows; ++row) {
    std::array<float, kPatchColumns> sums{};
    for (int y = row * kPatchSide; y < (row + 1) * kPatchSide; ++y) {
      const uint8_t* line = indices + y * kWidth;
      for (int column = 0; column < kPatchColumns; ++column) {
        const uint8_t* p = line + column * kPatchSide;
        float sum = 0.0f;
        for (int x = 0; x < kPatchSide; ++x) sum += value[p[x]];
        sums[column] += sum;
      }
    }
    for (int column = 0; column < kPatchColumns; ++column) {
      means[row * kPatchColumns + column] = sums[column] / (kPatchSide * kPatchSide);
    }
  }
}

PatchSwings::PatchSwings(float swing, float darker_below)
    : swing_(swing), darker_below_(darker_below) {}

bool PatchSwings::SameAsMeasured(const uint8_t* indices, const float* value) const {
  if (measured_indices_.empty() ||
      std::memcmp(value, measured_values_.data(), sizeof measured_values_) != 0) {
    return false;
  }
  // One value for every entry (no red anywhere) gives every patch the same mean again.
  if (std::all_of(value, value + 256, [v = value[0]](float x) { return x == v; })) return true;
  return std::memcmp(indices, measured_indices_.data(), measured_indices_.size()) == 0;
}

Shares PatchSwings::Preview(const uint8_t* indices, const float* value) {
  if (!SameAsMeasured(indices, value)) {
    MeanOverPatches(indices, value, means_);
    measured_indices_.assign(indices, indices + kPicturePixels);
    std::memcpy(measured_values_.data(), value, sizeof measured_values_);
  }
  held_after_ = {};
  if (shown_ == 0) {
    for (int i = 0; i < kPatches; ++i) pending_[i] = {{means_[i], means_[i], 0}};
    return {};
  }
  // Swings on this refresh count together; so do those of the span before it that have held
  // their new level for at least kHeldRefreshes since.
  const int64_t now = shown_;
  const int64_t first = std::max(now - (kSweepRefreshes - 1), spent_through_ + 1);
  const int64_t last_held = now - kHeldRefreshes;
  // Held kHeldRefreshes on, the span then ends with this refresh.
  const int64_t first_later =
      std::max(now + kHeldRefreshes - (kSweepRefreshes - 1), spent_through_ + 1);
  int rising = 0, falling = 0, held_rising = 0, held_falling = 0, later_rising = 0,
      later_falling = 0;
  for (int i = 0; i < kPatches; ++i) {
    const Patch& patch = patches_[i];
    const SwingTracker::Pixel& s = patch.state;
    const float v = means_[i];
    Patch& next = pending_[i];
    if (s.Rises(v, swing_, darker_below_)) {
      next = {{v, v, 1}, now};
      ++rising;
    } else if (s.Falls(v, swing_, darker_below_)) {
      next = {{v, v, -1}, now};
      ++falling;
    } else {
      next = {{std::min(s.low, v), std::max(s.high, v), s.heading}, patch.swung_at};
      if (next.swung_at >= first && next.swung_at <= last_held) {
        held_rising += s.heading > 0;
        held_falling += s.heading < 0;
      }
    }
    if (next.swung_at >= first_later) {
      later_rising += next.state.heading > 0;
      later_falling += next.state.heading < 0;
    }
  }
  held_after_ = {static_cast<float>(later_rising) / kPatches,
                 static_cast<float>(later_falling) / kPatches};
  return {static_cast<float>(std::max(rising, held_rising)) / kPatches,
          static_cast<float>(std::max(falling, held_falling)) / kPatches};
}

void PatchSwings::ShowPreviewed() {
  patches_ = pending_;
  ++shown_;
}

}  // namespace gentle
