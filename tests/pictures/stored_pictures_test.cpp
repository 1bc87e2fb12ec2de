// The PNG files in pictures/ are the source of the embedded blocks: they must agree byte for
// byte, carry the preview palettes, and be what picturemaker draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pictures/indexed_png.h"
#include "pictures/pictures.h"
#include "platform/default_palette.h"

namespace {

using pictures::Rgb8;
using Palette = std::array<Rgb8, 256>;

uint8_t Widen(int v) {
  return static_cast<uint8_t>((v * 255 + 31) / 63);
}

Palette Default() {
  Palette p{};
  const platform::Palette& vga = platform::DefaultVgaPalette();
  for (int i = 0; i < 256; ++i) p[i] = {Widen(vga[i].r), Widen(vga[i].g), Widen(vga[i].b)};
  return p;
}

constexpr Rgb8 kWhite{255, 255, 255};

Palette CreditsLit() {
  Palette p = Default();
  for (int i = 1; i <= 4; ++i) p[i] = kWhite;
  return p;
}

Palette FirstPlasma() {
  Palette p{};
  for (int i = 1; i < 256; ++i) p[i] = {Widen(8 * i % 64), Widen(2 * i % 64), Widen(8 * i % 64)};
  return p;
}

Palette FlagScene() {
  Palette p = Default();
  p[255] = kWhite;
  return p;
}

struct StoredCase {
  const char* name;
  const uint8_t* block;
  Palette preview;  // the colours the presentation shows the picture in
};

std::vector<StoredCase> Cases() {
  return {{"CreditsPicture", CreditsPicture, CreditsLit()},
          {"NoiseTextPicture", NoiseTextPicture, FirstPlasma()},
          {"OutlineWordPicture", OutlineWordPicture, Default()},
          {"FlagTextPicture", FlagTextPicture, FlagScene()},
          {"WalkFrameA", WalkFrameA, FlagScene()},
          {"WalkFrameB", WalkFrameB, FlagScene()},
          {"ClosingPicture", ClosingPicture, Default()}};
}

void PrintTo(const StoredCase& c, std::ostream* os) {
  *os << c.name;
}

std::string StoredPath(const char* name) {
  return std::string(VILKUSET_PICTURES_DIR) + "/" + name + ".png";
}

class StoredPicture : public testing::TestWithParam<StoredCase> {};

TEST_P(StoredPicture, PngMatchesTheEmbeddedBlock) {
  pictures::IndexedImage image;
  ASSERT_EQ(pictures::ReadIndexedPng(StoredPath(GetParam().name), image), "");
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  ASSERT_EQ(image.pixels.size(), static_cast<size_t>(kPictureBytes));
  for (int i = 0; i < kPictureBytes; ++i) {
    ASSERT_EQ(image.pixels[i], GetParam().block[i]) << "byte " << i;
  }
}

TEST_P(StoredPicture, PngCarriesThePreviewPalette) {
  pictures::IndexedImage image;
  ASSERT_EQ(pictures::ReadIndexedPng(StoredPath(GetParam().name), image), "");
  for (int i = 0; i < 256; ++i) {
    const Rgb8 want = GetParam().preview[i];
    const Rgb8 got = image.palette[i];
    EXPECT_EQ(got, want) << "entry " << i << ": " << int{got.r} << "," << int{got.g} << ","
                         << int{got.b} << " instead of " << int{want.r} << "," << int{want.g} << ","
                         << int{want.b};
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, StoredPicture, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<StoredCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

#ifdef VILKUSET_PICTUREMAKER
// The pictures are drawn by our own program; drawing them again must give the same pictures:
// the same indices and palette (the compressed bytes may differ with another zlib).
TEST(StoredPictures, DrawingThemAgainReproducesTheFiles) {
  const std::filesystem::path out =
      std::filesystem::path(testing::TempDir()) / "vilkuset_pictures_redrawn";
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  const std::string command = std::string(VILKUSET_PICTUREMAKER) + " " + out.string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const StoredCase& c : Cases()) {
    pictures::IndexedImage drawn, stored;
    ASSERT_EQ(pictures::ReadIndexedPng((out / (std::string(c.name) + ".png")).string(), drawn), "")
        << c.name;
    ASSERT_EQ(pictures::ReadIndexedPng(StoredPath(c.name), stored), "") << c.name;
    EXPECT_EQ(drawn.width, stored.width) << c.name;
    EXPECT_EQ(drawn.height, stored.height) << c.name;
    EXPECT_TRUE(drawn.pixels == stored.pixels) << c.name << ".png: other pixels";
    EXPECT_TRUE(drawn.palette == stored.palette) << c.name << ".png: another palette";
  }
  std::filesystem::remove_all(out);
}
#endif

}  // namespace
