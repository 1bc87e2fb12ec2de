#pragma once
// An indexed picture as one sixel image (a DCS string, ST-terminated), drawn at the cursor:
// 1:1 pixels, one colour register per distinct colour the picture uses, each band of six rows
// as one run-length coded line per colour in it.
#include <cstdint>
#include <string>
#include <vector>

namespace host {

class SixelEncoder {
 public:
  // `palette` as 0xRRGGBB. Appends the image to `out`.
  void Encode(const uint8_t* indices, int width, int height, const uint32_t (&palette)[256],
              std::string& out);

 private:
  struct Column {
    uint16_t x;
    uint8_t bits;  // the band's rows that have this colour at x, top row in bit 0
  };
  void EmitColour(int reg, std::string& out);

  uint16_t register_of_[256] = {};
  std::vector<std::vector<Column>> columns_;  // per register, for the band at hand
  std::vector<int> last_x_;                   // per register: the last x in columns_, or -1
  std::vector<uint16_t> in_band_;             // the registers the band uses, in order of use
};

}  // namespace host
