#pragma once
// The program's one PNG encoder: 8-bit indexed or RGBA pixels to the bytes of a PNG file. The
// stored pictures and the icon take the defaults (smallest files); recordings trade size for
// speed and say the shape of their pixels.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictures {

struct Rgb8 {
  uint8_t r, g, b;
  bool operator==(const Rgb8&) const = default;
};

struct PngPixels {
  int width = 0;
  int height = 0;
  const uint8_t* rows = nullptr;  // row 0 first, rows packed with no gap between them
  // Set: one byte a pixel, an index into these 256 colours. Null: red, green, blue and alpha.
  const std::array<Rgb8, 256>* palette = nullptr;
};

struct PngSettings {
  int compression_level = 9;  // zlib's, 0-9
  bool filter_rows = true;    // false: no row filters, which buy little on indices and cost time
  // The pixel's shape, written as a pHYs chunk when both are set: 5 and 6 for a pixel 6/5 as tall
  // as wide.
  int pixel_width = 0;
  int pixel_height = 0;
};

// The same pixels and settings always give the same bytes. Returns false if libpng fails.
bool EncodePng(const PngPixels& pixels, const PngSettings& settings, std::vector<uint8_t>& out);

}  // namespace pictures
