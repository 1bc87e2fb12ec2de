#include "host/inside/panel_image.h"

#include <algorithm>
#include <cstddef>

#include "host/inside/glyphs.h"

namespace host {

void PanelImage::Fill(int x, int y, int w, int h, uint32_t rgb) {
  const int x0 = std::max(x, 0), x1 = std::min(x + w, width);
  const int y0 = std::max(y, 0), y1 = std::min(y + h, height);
  for (int row = y0; row < y1; ++row) {
    std::fill(pixels.begin() + row * width + x0, pixels.begin() + row * width + std::max(x0, x1),
              rgb);
  }
}

void PanelImage::Text(int x, int y, std::string_view text, uint32_t rgb) {
  for (const char c : text) {
    const Glyph& glyph = GlyphOf(c);
    for (int col = 0; col < 5; ++col) {
      for (int row = 0; row < 7; ++row) {
        if ((glyph[static_cast<size_t>(col)] >> row & 1) == 0) continue;
        const int px = x + col, py = y + row;
        if (px >= 0 && px < width && py >= 0 && py < height)
          pixels[static_cast<size_t>(py * width + px)] = rgb;
      }
    }
    x += kGlyphWidth;
  }
}

void DrawScaled(const PanelImage& image, int scale, uint32_t* out, int out_w, int out_h, int pitch,
                int x, int y) {
  // Only what falls inside the output: a panel taller than the output is cut at both ends.
  const int x0 = std::max(x, 0), x1 = std::min(x + image.width * scale, out_w);
  const int y0 = std::max(y, 0), y1 = std::min(y + image.height * scale, out_h);
  for (int oy = y0; oy < y1; ++oy) {
    auto* line = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) +
                                             static_cast<std::ptrdiff_t>(oy) * pitch);
    const uint32_t* source = image.pixels.data() + ((oy - y) / scale) * image.width;
    for (int ox = x0; ox < x1; ++ox) line[ox] = source[(ox - x) / scale];
  }
}

}  // namespace host
