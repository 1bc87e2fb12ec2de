#include "tools/picturemaker/preview_palettes.h"

#include "platform/default_palette.h"

namespace picturemaker {
namespace {

// A 6-bit DAC value widened to 8 bits, rounded: 63 becomes 255.
uint8_t Widen(int v) {
  return static_cast<uint8_t>((v * 255 + 31) / 63);
}

pictures::Rgb8 Colour(int r, int g, int b) {
  return {Widen(r), Widen(g), Widen(b)};
}

constexpr pictures::Rgb8 kBlack{0, 0, 0};
constexpr pictures::Rgb8 kWhite{255, 255, 255};

PreviewPalette DefaultPreview() {
  PreviewPalette palette{};
  const platform::Palette& vga = platform::DefaultVgaPalette();
  for (int i = 0; i < 256; ++i) palette[i] = Colour(vga[i].r, vga[i].g, vga[i].b);
  return palette;
}

}  // namespace

PreviewPalette CreditsPreview() {
  PreviewPalette palette = DefaultPreview();
  palette[0] = kBlack;
  for (int i = 1; i <= 4; ++i) palette[i] = kWhite;
  return palette;
}

PreviewPalette NoisePreview() {
  PreviewPalette palette{};
  for (int i = 1; i < 256; ++i) palette[i] = Colour((8 * i) % 64, (2 * i) % 64, (8 * i) % 64);
  palette[0] = kBlack;
  return palette;
}

PreviewPalette OutlineWordPreview() {
  return DefaultPreview();
}

PreviewPalette FlagScenePreview() {
  PreviewPalette palette = DefaultPreview();
  palette[255] = kWhite;
  return palette;
}

PreviewPalette ClosingPreview() {
  PreviewPalette palette = DefaultPreview();
  palette[0] = kBlack;
  palette[15] = kWhite;
  return palette;
}

}  // namespace picturemaker
