#pragma once
// What the flash rules measure of a colour: its relative luminance and its red amount, from
// sRGB with 8 bits a channel; and the same for a whole palette at once.
#include <array>
#include <cstdint>

#include "platform/default_palette.h"

namespace gentle {

struct Rgb8 {
  uint8_t r, g, b;
  bool operator==(const Rgb8&) const = default;
};

// The 6-bit DAC value as the outputs widen it: the top bits repeat below, so 63 is 255.
inline uint8_t Widen(uint8_t six_bits) {
  const unsigned v = six_bits & 0x3Fu;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}
inline Rgb8 Widen(platform::Rgb6 c) {
  return {Widen(c.r), Widen(c.g), Widen(c.b)};
}

// An sRGB channel in linear light, 0..1.
float Linear(uint8_t channel);
// 0.2126 R + 0.7152 G + 0.0722 B in linear light: 0 black, 1 white.
float RelativeLuminance(Rgb8 c);
// (R - G - B) x 320 in linear light for a saturated red, 0 for any other colour. A change to or
// from a colour that is not a saturated red thus counts from 0, which is on the safe side.
float RedAmount(Rgb8 c);

// Both measures for each of 256 entries.
struct PaletteMeasures {
  std::array<float, 256> luminance{};
  std::array<float, 256> red{};
};
PaletteMeasures Measure(const std::array<Rgb8, 256>& palette);
PaletteMeasures Measure(const platform::Palette& dac);

}  // namespace gentle
