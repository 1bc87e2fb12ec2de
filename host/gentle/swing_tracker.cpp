#include "host/gentle/swing_tracker.h"

#include <algorithm>
#include <cstring>

namespace gentle {

SwingTracker::SwingTracker(int pixels, float swing, float darker_below)
    : pixels_(static_cast<size_t>(pixels)),
      last_indices_(static_cast<size_t>(pixels)),
      swing_(swing),
      darker_below_(darker_below) {}

bool SwingTracker::SameAsLast(const uint8_t* indices, const float* value) const {
  if (!started_ || std::memcmp(value, last_values_.data(), sizeof last_values_) != 0) return false;
  // One value for every entry (no red anywhere) gives every pixel its last value again.
  if (std::all_of(value, value + 256, [v = value[0]](float x) { return x == v; })) return true;
  return std::memcmp(indices, last_indices_.data(), last_indices_.size()) == 0;
}

Shares SwingTracker::Preview(const uint8_t* indices, const float* value) const {
  if (!started_ || SameAsLast(indices, value)) return {};
  int rising = 0, falling = 0;
  const size_t n = pixels_.size();
  for (size_t p = 0; p < n; ++p) {
    const float v = value[indices[p]];
    const Pixel& px = pixels_[p];
    if (px.Rises(v, swing_, darker_below_)) {
      ++rising;
    } else if (px.Falls(v, swing_, darker_below_)) {
      ++falling;
    }
  }
  const float total = static_cast<float>(n);
  return {static_cast<float>(rising) / total, static_cast<float>(falling) / total};
}

Shares SwingTracker::Show(const uint8_t* indices, const float* value) {
  if (SameAsLast(indices, value)) return {};
  const size_t n = pixels_.size();
  std::memcpy(last_indices_.data(), indices, n);
  std::memcpy(last_values_.data(), value, sizeof last_values_);
  if (!started_) {
    for (size_t p = 0; p < n; ++p) {
      const float v = value[indices[p]];
      pixels_[p] = {v, v, 0};
    }
    started_ = true;
    return {};
  }
  int rising = 0, falling = 0;
  for (size_t p = 0; p < n; ++p) {
    const float v = value[indices[p]];
    Pixel& px = pixels_[p];
    if (px.Rises(v, swing_, darker_below_)) {
      ++rising;
      px = {v, v, 1};
    } else if (px.Falls(v, swing_, darker_below_)) {
      ++falling;
      px = {v, v, -1};
    } else {
      px.low = std::min(px.low, v);
      px.high = std::max(px.high, v);
    }
  }
  const float total = static_cast<float>(n);
  return {static_cast<float>(rising) / total, static_cast<float>(falling) / total};
}

float SwingTracker::RiseLimit(const Pixel& px) const {
  if (px.heading > 0 || !(px.low < darker_below_)) return std::numeric_limits<float>::infinity();
  return px.low + swing_;
}

float SwingTracker::FallLimit(const Pixel& px) const {
  if (px.heading < 0) return -std::numeric_limits<float>::infinity();
  return std::min(px.high - swing_, darker_below_);
}

}  // namespace gentle
