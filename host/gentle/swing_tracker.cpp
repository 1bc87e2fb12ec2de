#include "host/gentle/swing_tracker.h"

#include <algorithm>

namespace gentle {

SwingTracker::SwingTracker(int pixels, float swing, float darker_below)
    : pixels_(static_cast<size_t>(pixels)), swing_(swing), darker_below_(darker_below) {}

Shares SwingTracker::Preview(const uint8_t* indices, const float* value) const {
  if (!started_) return {};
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
  const size_t n = pixels_.size();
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
