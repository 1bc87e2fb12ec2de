#include "host/gentle/calm_colour.h"

#include <cmath>
#include <functional>

#include "host/gentle/colour_measures.h"

namespace gentle {
namespace {

struct LinearRgb {
  float r, g, b;
};

LinearRgb ToLinear(platform::Rgb6 c) {
  const Rgb8 w = Widen(c);
  return {Linear(w.r), Linear(w.g), Linear(w.b)};
}

uint8_t ToSixBits(float linear) {
  const float v = linear <= 0.0f ? 0.0f : linear >= 1.0f ? 1.0f : linear;
  const double s = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::lround(s * 63.0));
}

platform::Rgb6 ToRgb6(LinearRgb c) {
  return {ToSixBits(c.r), ToSixBits(c.g), ToSixBits(c.b)};
}

LinearRgb Mix(LinearRgb a, LinearRgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Of the colours mix(from, to, t), t in 0..1, the one with t nearest to 0 that `fits`, given
// that `to` fits; found by halving, since the 6-bit steps make `fits` only roughly monotonic.
platform::Rgb6 NearestFitting(LinearRgb from, LinearRgb to,
                              const std::function<bool(platform::Rgb6)>& fits) {
  float lo = 0.0f, hi = 1.0f;
  platform::Rgb6 best = ToRgb6(to);
  for (int i = 0; i < 14; ++i) {
    const float mid = (lo + hi) / 2;
    const platform::Rgb6 c = ToRgb6(Mix(from, to, mid));
    if (fits(c)) {
      best = c, hi = mid;
    } else {
      lo = mid;
    }
  }
  return fits(best) ? best : ToRgb6(to);
}

}  // namespace

platform::Rgb6 DimBelow(platform::Rgb6 c, float below) {
  return NearestFitting(ToLinear(c), {0, 0, 0},
                        [below](platform::Rgb6 x) { return RelativeLuminance(Widen(x)) < below; });
}

platform::Rgb6 BrightenAbove(platform::Rgb6 c, float above) {
  return NearestFitting(ToLinear(c), {1, 1, 1},
                        [above](platform::Rgb6 x) { return RelativeLuminance(Widen(x)) > above; });
}

platform::Rgb6 DesaturateBelow(platform::Rgb6 c, float below) {
  const float y = RelativeLuminance(Widen(c));
  return NearestFitting(ToLinear(c), {y, y, y},
                        [below](platform::Rgb6 x) { return RedAmount(Widen(x)) < below; });
}

}  // namespace gentle
