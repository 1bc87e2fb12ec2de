#include "host/display/frame_pixels.h"

#include <cstring>

#include "host/display/palette_widening.h"
#include "platform/vga.h"

namespace host {
void PaletteToArgb(const platform::Palette& dac, uint32_t (&colours)[256]) {
  const WidePalette wide = WidenPalette(dac);
  for (size_t i = 0; i < wide.size(); ++i) {
    colours[i] = 0xFF000000u | uint32_t{wide[i][0]} << 16 | uint32_t{wide[i][1]} << 8 | wide[i][2];
  }
}

void IndicesToArgb(const uint8_t* pixels, bool text_mode, const uint32_t (&colours)[256],
                   void* texels, int pitch) {
  IndicesToArgb(pixels, text_mode, colours, texels, pitch, SourceRows().set());
}

void IndicesToArgb(const uint8_t* pixels, bool text_mode, const uint32_t (&colours)[256],
                   void* texels, int pitch, const SourceRows& rows) {
  constexpr int kW = platform::kScreenWidth;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    if (!rows[static_cast<size_t>(y)]) continue;
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + y * pitch);
    const uint8_t* src = pixels + y * kW;
    if (text_mode) {
      for (int x = 0; x < kW; ++x) row[x] = 0xFF000000u;
    } else {
      for (int x = 0; x < kW; ++x) row[x] = colours[src[x]];
    }
  }
}

}  // namespace host
