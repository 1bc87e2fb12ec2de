#pragma once
// The DAC's 6-bit levels as the 8-bit ones every output shows: the top two bits repeat into
// the bottom two, so 0 stays 0 and 63 becomes 255. Bits above the low six are ignored.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/default_palette.h"

namespace host {

constexpr uint8_t WidenSixBits(uint8_t level) {
  const unsigned six = level & 0x3Fu;
  return static_cast<uint8_t>((six << 2) | (six >> 4));
}

// Each of the DAC's 256 entries as red, green and blue 8-bit levels: what every output shows,
// put then into its own pixel layout.
using WidePalette = std::array<std::array<uint8_t, 3>, 256>;
inline WidePalette WidenPalette(const platform::Palette& dac) {
  WidePalette wide;
  for (size_t i = 0; i < dac.size(); ++i)
    wide[i] = {WidenSixBits(dac[i].r), WidenSixBits(dac[i].g), WidenSixBits(dac[i].b)};
  return wide;
}

}  // namespace host
