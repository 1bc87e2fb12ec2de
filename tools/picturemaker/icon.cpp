#include "tools/picturemaker/icon.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "pictures/indexed_png.h"
#include "platform/default_palette.h"

namespace picturemaker {
namespace {

constexpr int kSub = 4;  // samples per pixel along each axis: smooth edges at 48 px

struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;  // premultiplied, 0..1
};

// Where the sample (x, y) lies, both 0..1 across the icon: inside the rounded square of the
// given inset from the icon's edge and corner radius.
bool InRoundedSquare(double x, double y, double inset, double radius) {
  const double lo = inset + radius;
  const double hi = 1.0 - inset - radius;
  const double dx = x < lo ? lo - x : (x > hi ? x - hi : 0.0);
  const double dy = y < lo ? lo - y : (y > hi ? y - hi : 0.0);
  if (x < inset || x > 1.0 - inset || y < inset || y > 1.0 - inset) return false;
  return dx * dx + dy * dy <= radius * radius;
}

// The bright, fully saturated hue circle of the default palette (indices 32..55), the colours
// the presentation's plasmas cycle through, widened from 6 bits.
Rgba Hue(int step) {
  const platform::Rgb6 c = platform::DefaultVgaPalette()[32 + step];
  return {c.r / 63.0, c.g / 63.0, c.b / 63.0, 1.0};
}

// Two crossing waves and a slope, as the plasmas sum theirs, cut into the 24 hues.
Rgba Plasma(double x, double y) {
  const double pi = std::numbers::pi;
  const double value = 6.0 * std::cos(3.0 * pi * x + 0.6) + 5.0 * std::sin(3.6 * pi * y + 2.0 * x) +
                       12.0 * (x + 0.6 * y);
  const int step = static_cast<int>(std::floor(value)) % 24;
  return Hue(step < 0 ? step + 24 : step);
}

Rgba Sample(double x, double y) {
  constexpr double kBezel = 0.06;  // the screen's dark frame
  constexpr double kMargin = 0.04;
  if (!InRoundedSquare(x, y, kMargin, 0.16)) return {};
  if (!InRoundedSquare(x, y, kMargin + kBezel, 0.11)) return {0.08, 0.08, 0.10, 1.0};
  return Plasma(x, y);
}

std::vector<uint8_t> Draw(int size) {
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      Rgba sum;
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const Rgba s = Sample((px + (sx + 0.5) / kSub) / size, (py + (sy + 0.5) / kSub) / size);
          sum.r += s.r * s.a;
          sum.g += s.g * s.a;
          sum.b += s.b * s.a;
          sum.a += s.a;
        }
      }
      uint8_t* out = &rgba[(static_cast<size_t>(py) * size + px) * 4];
      const auto level = [](double v) { return static_cast<uint8_t>(std::lround(v * 255.0)); };
      if (sum.a > 0) {
        out[0] = level(sum.r / sum.a);
        out[1] = level(sum.g / sum.a);
        out[2] = level(sum.b / sum.a);
      }
      out[3] = level(sum.a / (kSub * kSub));
    }
  }
  return rgba;
}

}  // namespace

std::string WriteIcon(int size, const std::string& path) {
  if (size < 16 || size > 1024) return "icon size must be 16..1024";
  return pictures::WriteRgbaPng(path, size, size, Draw(size));
}

}  // namespace picturemaker
