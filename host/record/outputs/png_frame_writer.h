#pragma once
// One refresh as an 8-bit indexed PNG (pictures/png_encoder): the indices as they stand, the DAC
// as the palette, and the pHYs chunk saying that the pixels are 1.2 times as tall as wide.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/frame_sink.h"

namespace host {

// Fast deflate: a whole presentation is some 15,000 files.
inline constexpr int kPngCompressionLevel = 1;

// The PNG file's bytes for a 320 x 200 frame; the same frame always gives the same bytes.
std::vector<uint8_t> EncodeRefreshPng(const uint8_t* pixels, const platform::Palette& dac);

// Writes refresh `number` into `folder` as 000000.png, 000001.png, ...; throws RecordError.
class PngFrameWriter {
 public:
  explicit PngFrameWriter(std::filesystem::path folder) : folder_(std::move(folder)) {}
  void Write(const platform::Refresh& refresh);
  static std::string FileName(int64_t number);

 private:
  std::filesystem::path folder_;
};

}  // namespace host
