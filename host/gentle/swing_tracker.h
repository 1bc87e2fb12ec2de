#pragma once
// Each pixel's own swings of one measure (luminance or red amount), refresh after refresh.
//
// A pixel completes a swing when its value has moved by at least `swing` from the extreme it
// reached since its last swing the other way (so a slow fade is one swing, however many steps
// it takes, and a flicker smaller than `swing` is none); a swing counts only while the darker
// of its two ends is below `darker_below`. Consecutive swings of a pixel thus always alternate.
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace gentle {

// Shares of the picture (0..1) whose pixels complete a rising or a falling swing.
struct Shares {
  float rising = 0.0f;
  float falling = 0.0f;
};

class SwingTracker {
 public:
  struct Pixel {
    float low = 0.0f;    // the least value since the last rising swing
    float high = 0.0f;   // the greatest since the last falling swing
    int8_t heading = 0;  // +1 after a rising swing, -1 after a falling one, 0 before any

    bool Rises(float v, float swing, float darker_below) const {
      return heading <= 0 && low < darker_below && v - low >= swing;
    }
    bool Falls(float v, float swing, float darker_below) const {
      return heading >= 0 && v < darker_below && high - v >= swing;
    }
  };

  SwingTracker(int pixels, float swing,
               float darker_below = std::numeric_limits<float>::infinity());

  // The shares that showing `value[indices[p]]` at every pixel p would complete. Showing the
  // same values again completes nothing and changes no pixel's state, so it costs a compare.
  Shares Preview(const uint8_t* indices, const float* value) const;
  // Shows it: each pixel's state moves on. The first picture shown completes nothing.
  Shares Show(const uint8_t* indices, const float* value);
  // Preview, keeping what each pixel's state would become; ShowPreviewed then shows that picture
  // at the cost of a swap (the picture must still be there, unchanged).
  Shares PreviewToShow(const uint8_t* indices, const float* value);
  void ShowPreviewed();

  bool started() const { return started_; }
  const Pixel& At(int p) const { return pixels_[p]; }
  float swing() const { return swing_; }
  float darker_below() const { return darker_below_; }

 private:
  bool SameAsLast(const uint8_t* indices, const float* value) const;
  // Each pixel's state after showing the picture, into `next` (which may be pixels_ itself).
  Shares Step(const uint8_t* indices, const float* value, Pixel* next) const;
  void Remember(const uint8_t* indices, const float* value);

  std::vector<Pixel> pixels_;
  std::vector<uint8_t> last_indices_;
  std::array<float, 256> last_values_{};
  enum class Pending { kNone, kSame, kChanged };
  Pending pending_ = Pending::kNone;
  std::vector<Pixel> pending_next_;
  std::vector<uint8_t> pending_indices_;
  std::array<float, 256> pending_values_{};
  float swing_;
  float darker_below_;
  bool started_ = false;
};

}  // namespace gentle
