#pragma once
// A sixel image as a terminal reads it: the body of a DCS string (from the parameters to the
// end, without ESC P and ST), decoded into pixels. Written from the format's description, apart
// from the program's encoder, so that the two can check each other.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace terminaltest {

struct SixelImage {
  int declared_width = 0, declared_height = 0;  // the raster attributes
  int pan = 0, pad = 0;                         // their pixel aspect ratio
  bool keeps_unset = false;                     // P2 = 1: unset pixels keep what was there
  int width = 0, height = 0;                    // as far as the data reaches (bands of six)
  std::vector<uint32_t> rgb;                    // width x height, 0xRRGGBB where set
  std::vector<bool> set;
  int registers_defined = 0;
  std::string error;  // empty when the data was well formed
};

SixelImage DecodeSixel(std::string_view body);

// A sixel register's percentage as an 8-bit level, as xterm makes it.
uint32_t PercentToLevel(int percent);

}  // namespace terminaltest
