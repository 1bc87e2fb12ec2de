#pragma once
// Small synthetic runs of refreshes for the flash tests: a fixed picture of two indices, 1 inside
// a band of rows and 0 (black) elsewhere, the colour of index 1 changing from refresh to refresh.
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/default_palette.h"

namespace gentle_test {

// One refresh of mode 13h: 800 x 449 dot clocks.
inline constexpr platform::Ticks kRefreshTicks = 800 * 449;

inline std::vector<uint8_t> Band(int first_row, int last_row) {
  std::vector<uint8_t> pixels(64000, 0);
  for (int y = first_row; y <= last_row; ++y) {
    for (int x = 0; x < 320; ++x) pixels[static_cast<size_t>(y * 320 + x)] = 1;
  }
  return pixels;
}

// Whether refresh k falls in the lit part of a flash `period` refreshes long, lit for `lit`.
inline bool Lit(int k, int period, int lit = 2) {
  return k % period < lit;
}

inline constexpr platform::Rgb6 kBlack{0, 0, 0};
inline constexpr platform::Rgb6 kWhite{63, 63, 63};

}  // namespace gentle_test
