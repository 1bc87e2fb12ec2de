#include "host/record/outputs/png_frame_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "host/display/geometry.h"
#include "host/display/palette_widening.h"
#include "host/record/outputs/output_file.h"
#include "host/record/record_error.h"

namespace host {
namespace {

constexpr int kWidth = platform::kScreenWidth;
constexpr int kHeight = platform::kScreenHeight;

void AppendBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Kept apart and free of C++ objects: libpng reports errors by longjmp.
bool Encode(const uint8_t* pixels, const png_color* colours, std::vector<uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_compression_level(png, kPngCompressionLevel);
  // Filters buy little on palette indices and cost time.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 256);
  // Pixels per unit across and down in the inverse of a pixel's shape: each 6/5 as tall as wide.
  png_set_pHYs(png, info, kPixelHeight, kPixelWidth, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y) {
    png_write_row(png, pixels + static_cast<size_t>(y) * kWidth);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeRefreshPng(const uint8_t* pixels, const platform::Palette& dac) {
  const WidePalette wide = WidenPalette(dac);
  png_color colours[256];
  for (size_t i = 0; i < wide.size(); ++i) colours[i] = {wide[i][0], wide[i][1], wide[i][2]};
  std::vector<uint8_t> out;
  out.reserve(32 * 1024);
  if (!Encode(pixels, colours, out)) throw RecordError("libpng failed to encode a frame");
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
