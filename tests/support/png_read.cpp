#include "tests/support/png_read.h"

#include <png.h>

namespace testsupport {

RgbPicture ReadPngRgb(const std::filesystem::path& path) {
  RgbPicture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(rgb.size() / 3);
  for (size_t i = 0; i < picture.rgb.size(); ++i)
    picture.rgb[i] = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
  return picture;
}

}  // namespace testsupport
