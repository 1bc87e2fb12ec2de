#include "host/record/outputs/png_frame_writer.h"

#include <array>
#include <cstdio>

#include "host/display/geometry.h"
#include "host/display/palette_widening.h"
#include "host/record/outputs/output_file.h"
#include "host/record/record_error.h"
#include "pictures/png_encoder.h"

namespace host {

std::vector<uint8_t> EncodeRefreshPng(const uint8_t* pixels, const platform::Palette& dac) {
  const WidePalette wide = WidenPalette(dac);
  std::array<pictures::Rgb8, 256> colours;
  for (size_t i = 0; i < wide.size(); ++i) colours[i] = {wide[i][0], wide[i][1], wide[i][2]};
  pictures::PngSettings settings;
  settings.compression_level = kPngCompressionLevel;
  settings.filter_rows = false;
  settings.pixel_width = kPixelWidth;
  settings.pixel_height = kPixelHeight;
  std::vector<uint8_t> out;
  out.reserve(32 * 1024);
  if (!pictures::EncodePng({platform::kScreenWidth, platform::kScreenHeight, pixels, &colours},
                           settings, out)) {
    throw RecordError("libpng failed to encode a frame");
  }
  return out;
}

std::string PngFrameWriter::FileName(int64_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(number));
  return name;
}

void PngFrameWriter::Write(const platform::Refresh& refresh) {
  const std::vector<uint8_t> bytes = EncodeRefreshPng(refresh.pixels, *refresh.dac);
  OutputFile file(folder_ / FileName(refresh.number));
  file.Write(bytes.data(), bytes.size());
  file.Close();
}

}  // namespace host
