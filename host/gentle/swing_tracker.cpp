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

Shares SwingTracker::Step(const uint8_t* indices, const float* value, Pixel* next) const {
  const size_t n = pixels_.size();
  if (!started_) {
    for (size_t p = 0; p < n; ++p) {
      const float v = value[indices[p]];
      next[p] = {v, v, 0};
    }
    return {};
  }
  int rising = 0, falling = 0;
  for (size_t p = 0; p < n; ++p) {
    const float v = value[indices[p]];
    const Pixel& px = pixels_[p];
    if (px.Rises(v, swing_, darker_below_)) {
      ++rising;
      next[p] = {v, v, 1};
    } else if (px.Falls(v, swing_, darker_below_)) {
      ++falling;
      next[p] = {v, v, -1};
    } else {
      next[p] = {std::min(px.low, v), std::max(px.high, v), px.heading};
    }
  }
  const float total = static_cast<float>(n);
  return {static_cast<float>(rising) / total, static_cast<float>(falling) / total};
}

void SwingTracker::Remember(const uint8_t* indices, const float* value) {
  std::memcpy(last_indices_.data(), indices, last_indices_.size());
  std::memcpy(last_values_.data(), value, sizeof last_values_);
  started_ = true;
}

Shares SwingTracker::Show(const uint8_t* indices, const float* value) {
  if (SameAsLast(indices, value)) return {};
  const Shares shares = Step(indices, value, pixels_.data());
  Remember(indices, value);
  return shares;
}

Shares SwingTracker::PreviewToShow(const uint8_t* indices, const float* value) {
  if (SameAsLast(indices, value)) {
    pending_ = Pending::kSame;
    return {};
  }
  pending_next_.resize(pixels_.size());
  const Shares shares = Step(indices, value, pending_next_.data());
  pending_indices_.assign(indices, indices + pixels_.size());
  std::memcpy(pending_values_.data(), value, sizeof pending_values_);
  pending_ = Pending::kChanged;
  return shares;
}

void SwingTracker::ShowPreviewed() {
  if (pending_ == Pending::kChanged) {
    pixels_.swap(pending_next_);
    last_indices_.swap(pending_indices_);
    last_values_ = pending_values_;
    started_ = true;
  }
  pending_ = Pending::kNone;
}

}  // namespace gentle
