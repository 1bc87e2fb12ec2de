#include "pictures/indexed_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace pictures {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// One PNG of 8-bit samples, `row_bytes` a row, with the palette when there is one.
std::string WritePng(const std::string& path, int width, int height, int colour_type,
                     const std::array<Rgb8, 256>* palette, const uint8_t* data, size_t row_bytes) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return "cannot create " + path;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "libpng could not start";
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "libpng failed writing " + path;
  }
  png_init_io(png, file.get());
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (palette != nullptr) {
    png_color colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {(*palette)[i].r, (*palette)[i].g, (*palette)[i].b};
    png_set_PLTE(png, info, colours, 256);
  }
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, data + static_cast<size_t>(y) * row_bytes);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0) return "cannot finish " + path;
  return {};
}

}  // namespace

std::string WriteIndexedPng(const std::string& path, const IndexedImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
    return "image size does not match its pixels";
  }
  return WritePng(path, image.width, image.height, PNG_COLOR_TYPE_PALETTE, &image.palette,
                  image.pixels.data(), static_cast<size_t>(image.width));
}

std::string WriteRgbaPng(const std::string& path, int width, int height,
                         const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != 4 * static_cast<size_t>(width) * height) {
    return "image size does not match its pixels";
  }
  return WritePng(path, width, height, PNG_COLOR_TYPE_RGB_ALPHA, nullptr, rgba.data(),
                  4 * static_cast<size_t>(width));
}

std::string ReadIndexedPng(const std::string& path, IndexedImage& image) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return "cannot open " + path;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return "libpng could not start";
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return "libpng failed reading " + path;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
      png_get_bit_depth(png, info) != 8 ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    png_destroy_read_struct(&png, &info, nullptr);
    return path + " is not an 8-bit indexed PNG";
  }
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  image.palette = {};
  for (int i = 0; i < count && i < 256; ++i) {
    image.palette[i] = {colours[i].red, colours[i].green, colours[i].blue};
  }
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
  for (int y = 0; y < image.height; ++y) {
    png_read_row(png, image.pixels.data() + static_cast<size_t>(y) * image.width, nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return {};
}

}  // namespace pictures
