#include "pictures/png_encoder.h"

#include <png.h>

#include <csetjmp>

namespace pictures {
namespace {

void AppendBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

}  // namespace

// Kept free of C++ objects that need destroying: libpng reports errors by longjmp.
bool EncodePng(const PngPixels& pixels, const PngSettings& settings, std::vector<uint8_t>& out) {
  const bool indexed = pixels.palette != nullptr;
  png_color colours[256];
  if (indexed) {
    for (int i = 0; i < 256; ++i) {
      const Rgb8& c = (*pixels.palette)[i];
      colours[i] = {c.r, c.g, c.b};
    }
  }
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
  png_set_compression_level(png, settings.compression_level);
  if (!settings.filter_rows) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width),
               static_cast<png_uint_32>(pixels.height), 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) png_set_PLTE(png, info, colours, 256);
  if (settings.pixel_width > 0 && settings.pixel_height > 0) {
    // Pixels per unit across and down are the inverse of the pixel's shape.
    png_set_pHYs(png, info, static_cast<png_uint_32>(settings.pixel_height),
                 static_cast<png_uint_32>(settings.pixel_width), PNG_RESOLUTION_UNKNOWN);
  }
  png_write_info(png, info);
  for (int y = 0; y < pixels.height; ++y) {
    png_write_row(png, pixels.rows + static_cast<size_t>(y) * pixels.width * (indexed ? 1 : 4));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace pictures
