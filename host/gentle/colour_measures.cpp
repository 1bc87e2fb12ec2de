#include "host/gentle/colour_measures.h"

#include <cmath>

#include "host/gentle/flash_rules.h"

namespace gentle {
namespace {

std::array<float, 256> LinearTable() {
  std::array<float, 256> table{};
  for (int i = 0; i < 256; ++i) {
    const double s = i / 255.0;
    table[i] = static_cast<float>(s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4));
  }
  return table;
}

}  // namespace

float Linear(uint8_t channel) {
  static const std::array<float, 256> table = LinearTable();
  return table[channel];
}

float RelativeLuminance(Rgb8 c) {
  return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

float RedAmount(Rgb8 c) {
  const float r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
  const float sum = r + g + b;
  if (sum <= 0.0f || r < kSaturatedRedShare * sum) return 0.0f;
  const float amount = (r - g - b) * 320.0f;
  return amount > 0.0f ? amount : 0.0f;
}

PaletteMeasures Measure(const std::array<Rgb8, 256>& palette) {
  PaletteMeasures m;
  for (int i = 0; i < 256; ++i) {
    m.luminance[i] = RelativeLuminance(palette[i]);
    m.red[i] = RedAmount(palette[i]);
  }
  return m;
}

PaletteMeasures Measure(const platform::Palette& dac) {
  std::array<Rgb8, 256> palette{};
  for (int i = 0; i < 256; ++i) palette[i] = Widen(dac[i]);
  return Measure(palette);
}

}  // namespace gentle
