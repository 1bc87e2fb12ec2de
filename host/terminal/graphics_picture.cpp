#include "host/terminal/graphics_picture.h"

#include <algorithm>
#include <cstring>

#include "host/display/frame_pixels.h"

namespace host {

GraphicsPlacement FitGraphics(TerminalSize terminal, CellPixels cell, bool cell_aligned) {
  // In 64 bits: a terminal may report any size, and cells of any pixels.
  const int64_t area_width = int64_t{terminal.cols} * cell.width;
  // A sixel image is drawn in bands of six rows: its last band, not only its last row, must
  // stay above the last cell row.
  const int64_t area_height = cell_aligned ? int64_t{terminal.rows - 1} * cell.height / 6 * 6
                                           : int64_t{terminal.rows} * cell.height;
  GraphicsPlacement p;
  const int64_t height = std::max<int64_t>(
      1, std::min({area_height, area_width * 3 / 4, int64_t{kLargestPicture.height}}));
  const int64_t width = std::max<int64_t>(1, std::min(area_width, (height * 4 + 1) / 3));
  p.height = static_cast<int>(height);
  p.width = static_cast<int>(width);
  const int64_t left = (area_width - width) / 2;
  const int64_t top = (area_height - height) / 2;
  p.col = static_cast<int>(left / cell.width);
  p.row = static_cast<int>(top / cell.height);
  if (!cell_aligned) {
    p.x_offset = static_cast<int>(left % cell.width);
    p.y_offset = static_cast<int>(top % cell.height);
  }
  return p;
}

void ScaledPicture::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  // Each picture pixel shows the source pixel under its centre.
  source_x_.resize(width);
  for (int x = 0; x < width; ++x)
    source_x_[x] = static_cast<int>((2 * x + 1) * int64_t{platform::kScreenWidth} / (2 * width));
  source_row_.resize(height);
  for (int y = 0; y < height; ++y)
    source_row_[y] =
        static_cast<int>((2 * y + 1) * int64_t{platform::kScreenHeight} / (2 * height)) *
        platform::kScreenWidth;
  indices_.assign(static_cast<size_t>(width) * height, 0);
}

void ScaledPicture::Scale(const Frame& frame) {
  uint32_t argb[256];
  PaletteToArgb(frame.dac, argb);  // widened as every output widens it
  for (int i = 0; i < 256; ++i) palette_[i] = argb[i] & 0xFFFFFF;
  if (frame.mode != platform::kMode13h) {  // the text screen shows nothing: black
    palette_[0] = 0;
    std::fill(indices_.begin(), indices_.end(), 0);
    return;
  }
  uint8_t* out = indices_.data();
  for (int y = 0; y < height_; ++y) {
    const uint8_t* source = frame.pixels.data() + source_row_[y];
    if (y > 0 && source_row_[y] == source_row_[y - 1]) {  // the same source row again
      std::memcpy(out, out - width_, width_);
    } else {
      for (int x = 0; x < width_; ++x) out[x] = source[source_x_[x]];
    }
    out += width_;
  }
}

}  // namespace host
