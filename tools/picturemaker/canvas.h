#pragma once
// A picture being drawn: 320 x 200 palette indices, row 0 first, the layout of the screen.
#include <cstdint>
#include <vector>

namespace picturemaker {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;

// A 1-bit shape (text line, figure) with its own size, placed onto a canvas in one colour.
struct Mask {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> ink;  // 1 where the shape is, row 0 first

  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && ink[y * width + x] != 0;
  }
};

struct Canvas {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight, 0);

  uint8_t& At(int x, int y) { return pixels[y * kWidth + x]; }
  uint8_t At(int x, int y) const { return pixels[y * kWidth + x]; }

  // Paints the mask's ink with its top left corner at (left, top); ink off the canvas is lost.
  void Stamp(const Mask& mask, int left, int top, uint8_t colour) {
    for (int y = 0; y < mask.height; ++y) {
      for (int x = 0; x < mask.width; ++x) {
        const int cx = left + x;
        const int cy = top + y;
        if (mask.At(x, y) && cx >= 0 && cy >= 0 && cx < kWidth && cy < kHeight) {
          At(cx, cy) = colour;
        }
      }
    }
  }
};

}  // namespace picturemaker
