#include "tools/picturemaker/brush.h"

#include <algorithm>
#include <cmath>

namespace picturemaker {

Brush::Brush(int width, int height, int top)
    : width_(width),
      height_(height),
      top_(top),
      samples_(static_cast<size_t>(width) * height * kSub * kSub, 0) {}

void Brush::Stroke(Point a, Point b, double ra, double rb, uint8_t pen) {
  const double r_max = std::max(ra, rb);
  const int x0 = std::max(0, static_cast<int>(std::floor((std::min(a.x, b.x) - r_max) * kSub)));
  const int x1 =
      std::min(width_ * kSub - 1, static_cast<int>(std::ceil((std::max(a.x, b.x) + r_max) * kSub)));
  const int y0 =
      std::max(0, static_cast<int>(std::floor((std::min(a.y, b.y) - r_max - top_) * kSub)));
  const int y1 = std::min(height_ * kSub - 1,
                          static_cast<int>(std::ceil((std::max(a.y, b.y) + r_max - top_) * kSub)));
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  for (int sy = y0; sy <= y1; ++sy) {
    const double py = (sy + 0.5) / kSub + top_;
    for (int sx = x0; sx <= x1; ++sx) {
      const double px = (sx + 0.5) / kSub;
      double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0.0;
      t = std::clamp(t, 0.0, 1.0);
      const double ex = px - (a.x + t * dx);
      const double ey = py - (a.y + t * dy);
      const double r = ra + t * (rb - ra);
      if (ex * ex + ey * ey <= r * r) Sample(sx, sy) = pen;
    }
  }
}

void Brush::Disc(Point centre, double radius, uint8_t pen) {
  Stroke(centre, centre, radius, radius, pen);
}

void Brush::Fill(const std::vector<Point>& corners, uint8_t pen) {
  for (int sy = 0; sy < height_ * kSub; ++sy) {
    const double py = (sy + 0.5) / kSub + top_;
    std::vector<double> crossings;
    for (size_t i = 0; i < corners.size(); ++i) {
      const Point& p = corners[i];
      const Point& q = corners[(i + 1) % corners.size()];
      if ((p.y <= py) != (q.y <= py))
        crossings.push_back(p.x + (py - p.y) / (q.y - p.y) * (q.x - p.x));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const int from = std::max(0, static_cast<int>(std::ceil(crossings[i] * kSub - 0.5)));
      const int to =
          std::min(width_ * kSub - 1, static_cast<int>(std::floor(crossings[i + 1] * kSub - 0.5)));
      for (int sx = from; sx <= to; ++sx) Sample(sx, sy) = pen;
    }
  }
}

int Brush::Covered(int x, int y) const {
  int count = 0;
  for (int j = 0; j < kSub; ++j) {
    for (int i = 0; i < kSub; ++i) count += Sample(x * kSub + i, y * kSub + j) != 0;
  }
  return count;
}

uint8_t Brush::MainPen(int x, int y) const {
  int votes[256] = {};
  for (int j = 0; j < kSub; ++j) {
    for (int i = 0; i < kSub; ++i) ++votes[Sample(x * kSub + i, y * kSub + j)];
  }
  int best = 0;
  for (int pen = 1; pen < 256; ++pen) {
    if (votes[pen] > votes[best] || (best == 0 && votes[pen] > 0)) best = pen;
  }
  return static_cast<uint8_t>(best);
}

Mask Brush::Threshold() const {
  Mask mask{width_, height_, std::vector<uint8_t>(static_cast<size_t>(width_) * height_, 0)};
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      mask.ink[y * width_ + x] = Covered(x, y) * 2 >= kSub * kSub;
    }
  }
  return mask;
}

}  // namespace picturemaker
