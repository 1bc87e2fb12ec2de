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

// Encodes the pixels with the stored pictures' settings and writes them to `path`.
std::string WritePng(const std::string& path, const PngPixels& pixels) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return "cannot create " + path;
  std::vector<uint8_t> bytes;
  if (!EncodePng(pixels, PngSettings{}, bytes)) return "libpng failed writing " + path;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
      std::fflush(file.get()) != 0) {
    return "cannot finish " + path;
  }
  return {};
}

}  // namespace

std::string WriteIndexedPng(const std::string& path, const IndexedImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
    return "image size does not match its pixels";
  }
  return WritePng(path, {image.width, image.height, image.pixels.data(), &image.palette});
}

std::string WriteRgbaPng(const std::string& path, int width, int height,
                         const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != 4 * static_cast<size_t>(width) * height) {
    return "image size does not match its pixels";
  }
  return WritePng(path, {width, height, rgba.data(), nullptr});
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
