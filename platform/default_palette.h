#pragma once
// The palette that the VGA BIOS loads on every switch to mode 13h.
#include <array>
#include <cstdint>

namespace platform {

struct Rgb6 {
  uint8_t r, g, b;  // 0..63 each
  bool operator==(const Rgb6&) const = default;
};

using Palette = std::array<Rgb6, 256>;

// 16 text colours, a 16-step grey ramp, nine groups of 24 hues (three brightnesses by three
// saturations) and eight blacks: the exact values of the standard VGA BIOS.
const Palette& DefaultVgaPalette();

}  // namespace platform
