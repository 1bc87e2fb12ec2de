#pragma once
// Strokes drawn in code, sampled finely: each picture pixel is split into kSub x kSub samples,
// and each sample remembers which pen (1..255) last covered it. Pixels then get a colour from
// the share of their samples that are covered.
#include <cstdint>
#include <vector>

#include "tools/picturemaker/canvas.h"

namespace picturemaker {

struct Point {
  double x, y;  // picture pixels; (0.5, 0.5) is the centre of the top left pixel
};

class Brush {
 public:
  static constexpr int kSub = 8;

  // A drawing area of width x height picture pixels whose top left is picture pixel (0, top).
  // A negative top leaves room above row 0 that can be cut off later.
  Brush(int width, int height, int top = 0);

  // A round-ended stroke from a to b whose radius goes from ra to rb.
  void Stroke(Point a, Point b, double ra, double rb, uint8_t pen);
  void Disc(Point centre, double radius, uint8_t pen);
  // A filled polygon (even-odd rule).
  void Fill(const std::vector<Point>& corners, uint8_t pen);

  // Share of the pixel's samples that any pen covered, 0..kSub*kSub; and the pen covering most.
  int Covered(int x, int y) const;
  uint8_t MainPen(int x, int y) const;

  // Pixels at least half covered.
  Mask Threshold() const;

  int width() const { return width_; }
  int height() const { return height_; }
  int top() const { return top_; }

 private:
  uint8_t& Sample(int sx, int sy) { return samples_[sy * width_ * kSub + sx]; }
  uint8_t Sample(int sx, int sy) const { return samples_[sy * width_ * kSub + sx]; }

  int width_, height_, top_;
  std::vector<uint8_t> samples_;
};

}  // namespace picturemaker
