#pragma once
// A PNG file read back as 24-bit colour, for comparing what a display showed with a recording.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace testsupport {

struct RgbPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
};

// Empty (width 0) if the file cannot be read.
RgbPicture ReadPngRgb(const std::filesystem::path& path);

}  // namespace testsupport
