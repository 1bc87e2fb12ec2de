#pragma once
// What the flash rules measure of a colour: its relative luminance and its red amount, from
// sRGB with 8 bits a channel; and the same for a whole palette at once.
#include <array>
#include <cstdint>

#include "host/display/palette_widening.h"
#include "platform/default_palette.h"

namespace gentle {

struct Rgb8 {
  uint8_t r, g, b;
  bool operator==(const Rgb8&) const = default;
};

// The DAC entry as the outputs show it.
inline Rgb8 Widen(platform::Rgb6 c) {
  return {host::WidenSixBits(c.r), host::WidenSixBits(c.g), host::WidenSixBits(c.b)};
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
