#include "platform/default_palette.h"

namespace platform {
namespace {

constexpr Rgb6 kTextColours[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                   {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                   {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                   {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Each hue group walks the colour wheel blue → magenta → red → yellow → green → cyan → blue in
// 24 steps over five levels; the nine groups differ only in their levels.
constexpr uint8_t kGroupLevels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},   // bright
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},   // medium
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};  // dark

// Level numbers (0..4) of red, green and blue for the 24 steps of the wheel.
constexpr uint8_t kWheel[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};

Palette Build() {
  Palette p{};
  for (int i = 0; i < 16; ++i) p[i] = kTextColours[i];
  for (int i = 0; i < 16; ++i) p[16 + i] = {kGreys[i], kGreys[i], kGreys[i]};
  for (int g = 0; g < 9; ++g) {
    for (int s = 0; s < 24; ++s) {
      const uint8_t* lv = kGroupLevels[g];
      p[32 + 24 * g + s] = {lv[kWheel[s][0]], lv[kWheel[s][1]], lv[kWheel[s][2]]};
    }
  }
  return p;  // 248..255 stay black
}

}  // namespace

const Palette& DefaultVgaPalette() {
  static const Palette palette = Build();
  return palette;
}

}  // namespace platform
