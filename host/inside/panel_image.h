#pragma once
// A picture drawn by the host, not scanned out by the PC: 0x00RRGGBB pixels, row 0 first (the
// layout of the window's ARGB surface and of ffmpeg's bgr0 on a little-endian machine).
#include <cstdint>
#include <string_view>
#include <vector>

namespace host {

struct PanelImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  // Counts up each time whoever draws it draws it anew: a display that has shown this
  // revision need not show it again.
  uint64_t revision = 0;

  PanelImage() = default;
  PanelImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
  // A rectangle filled, clipped to the image.
  void Fill(int x, int y, int w, int h, uint32_t rgb);
  // Text in the built-in 6 x 8 font, one cell a character, clipped to the image; a character
  // the font lacks is drawn as '?'.
  void Text(int x, int y, std::string_view text, uint32_t rgb);
};

inline constexpr int kGlyphWidth = 6;  // a 5-pixel glyph and a column between
inline constexpr int kGlyphHeight = 8;

// `image` drawn `scale` times larger at (x, y) of an ARGB buffer of `pitch` bytes a row, each
// pixel a block; clipped to `out_w` x `out_h` (x and y may be negative).
void DrawScaled(const PanelImage& image, int scale, uint32_t* out, int out_w, int out_h, int pitch,
                int x, int y);

}  // namespace host
