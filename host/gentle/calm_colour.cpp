#include "host/gentle/calm_colour.h"

#include <cmath>

#include "host/gentle/colour_measures.h"

namespace gentle {
namespace {

// The 6-bit step of a channel in linear light, rounded toward `toward` (a lower or a higher
// linear value) so that the contrast is never more than asked for.
uint8_t ToSixBits(float linear, float toward) {
  const float v = linear <= 0.0f ? 0.0f : linear >= 1.0f ? 1.0f : linear;
  const double s = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  constexpr double kSlack = 1e-4;  // a value on a step stays on it
  const double steps = s * 63.0;
  return static_cast<uint8_t>(toward < linear ? std::floor(steps + kSlack)
                                              : std::ceil(steps - kSlack));
}

}  // namespace

platform::Rgb6 PullToward(platform::Rgb6 c, float from, float t) {
  const Rgb8 w = Widen(c);
  const auto mix = [from, t](uint8_t channel) {
    return ToSixBits(from + (Linear(channel) - from) * t, from);
  };
  return {mix(w.r), mix(w.g), mix(w.b)};
}

}  // namespace gentle
