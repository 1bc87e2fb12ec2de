#pragma once
// The picture as a terminal's pixels: where it stands among the cells, how large it is (4:3, the
// largest the cells allow), and the 320 x 200 indices scaled to that size, nearest neighbour.
#include <cstdint>
#include <vector>

#include "host/display/frame_exchange.h"
#include "host/terminal/terminal_renderer.h"

namespace host {

// One cell's size in pixels.
struct CellPixels {
  int width = 0;
  int height = 0;
  bool operator==(const CellPixels&) const = default;
};
// What most terminal fonts come near, for a terminal that does not say.
inline constexpr CellPixels kCommonCell{10, 20};

struct GraphicsPlacement {
  int col = 0;  // the cell the picture's top left corner is in (0-based)
  int row = 0;
  int x_offset = 0;  // pixels from that cell's left and top edges
  int y_offset = 0;
  int width = 0;  // the picture in pixels
  int height = 0;
  bool operator==(const GraphicsPlacement&) const = default;
};

// The largest picture drawn (4K's height at 4:3); a larger terminal shows it centred. Each picture
// is kept and encoded whole, so its size bounds the memory and the time a refresh takes.
inline constexpr CellPixels kLargestPicture{2880, 2160};

// `cell_aligned`: the picture starts at a cell's corner and keeps the last row free, for sixel,
// which cannot be offset inside a cell and may scroll the screen once an image reaches the last
// row. Otherwise it is centred to the pixel.
GraphicsPlacement FitGraphics(TerminalSize terminal, CellPixels cell, bool cell_aligned);

// The frame's indices at the placement's size, and the palette as 0xRRGGBB; text mode is all
// black.
class ScaledPicture {
 public:
  void Resize(int width, int height);
  void Scale(const Frame& frame);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Indices() const { return indices_; }
  const uint32_t (&Palette() const)[256] { return palette_; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<int> source_x_, source_row_;  // per picture column and row
  std::vector<uint8_t> indices_;
  uint32_t palette_[256] = {};
};

}  // namespace host
