#pragma once
// PNG files: 8-bit indexed, the stored form of the pictures, palette included for viewers; and
// RGBA, for the program's icon.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pictures/png_encoder.h"

namespace pictures {

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height palette indices, row 0 first
  std::array<Rgb8, 256> palette{};
};

// Writes all 256 palette entries; the same image always gives the same bytes. Returns an empty
// string on success, otherwise what went wrong.
std::string WriteIndexedPng(const std::string& path, const IndexedImage& image);

// Writes `width` x `height` pixels of red, green, blue and alpha, row 0 first. Returns an empty
// string on success, otherwise what went wrong.
std::string WriteRgbaPng(const std::string& path, int width, int height,
                         const std::vector<uint8_t>& rgba);

// Accepts only 8-bit palette PNG files, so that the indices are read back exactly as written.
// Returns an empty string on success, otherwise what went wrong.
std::string ReadIndexedPng(const std::string& path, IndexedImage& image);

}  // namespace pictures
