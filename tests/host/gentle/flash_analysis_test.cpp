// The flash analysis on short synthetic runs: each gets the verdict the flash rules give, read
// over patches (as the eye sees it) and pixel by pixel.
#include "host/gentle/flash_analysis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "tests/host/gentle/synthetic.h"

namespace {

using gentle_test::kBlack;
using gentle_test::kWhite;
using gentle_test::Lit;
using platform::Rgb6;

constexpr Rgb6 kRed{63, 0, 0};
constexpr Rgb6 kGreyAsBrightAsRed{31, 31, 31};
constexpr Rgb6 kDimGrey{21, 21, 21};    // luminance 0.09
constexpr Rgb6 kLightGrey{58, 58, 58};  // luminance 0.82

// Refresh k of a run: its indices and DAC.
using Picture = std::function<void(int k, uint8_t* pixels, platform::Palette& dac)>;

// A band of rows in index 1 on index 0, index 1 `on` while lit and `off` between; a period of
// 0 fades from `off` to `on` in 63 steps.
Picture Band(int first_row, int last_row, int period, int lit, Rgb6 on, Rgb6 off) {
  const std::vector<uint8_t> band = gentle_test::Band(first_row, last_row);
  return [=](int k, uint8_t* pixels, platform::Palette& dac) {
    std::memcpy(pixels, band.data(), band.size());
    if (period == 0) {
      const auto step = [k](uint8_t from, uint8_t to) {
        const int s = k < 63 ? k : 63;
        return static_cast<uint8_t>(from + (to - from) * s / 63);
      };
      dac[1] = {step(off.r, on.r), step(off.g, on.g), step(off.b, on.b)};
    } else {
      dac[1] = Lit(k, period, lit) ? on : off;
    }
  };
}

// Index 1 white on black, at the pixels `white` picks for refresh k.
Picture WhiteWhere(std::function<bool(int k, int x, int y)> white) {
  return [=](int k, uint8_t* pixels, platform::Palette& dac) {
    dac[1] = kWhite;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) pixels[y * 320 + x] = white(k, x, y) ? 1 : 0;
    }
  };
}

bool Checker(int x, int y) {
  return ((x + y) & 1) != 0;
}

// Every 17 refreshes (4 a second) white wipes down the screen in 5 refreshes, 40 rows a
// refresh, stays 4, and wipes back up to black in 5.
bool Wiped(int k, int y) {
  const int phase = k % 17;
  const int rows = phase < 5    ? 40 * (phase + 1)
                   : phase < 9  ? 200
                   : phase < 14 ? 200 - 40 * (phase - 8)
                                : 0;
  return y < rows;
}

// The top 56 rows (28% of the picture), a dot at every other pixel of every other row; each
// 8 x 8 patch of them lit half of each cycle of 15 a second, patches out of step.
bool OutOfStepDots(int k, int x, int y) {
  if (y >= 56 || x % 2 != 0 || y % 2 != 0) return false;
  const int patch = (y / 8) * 40 + x / 8;
  return (k * 15 + patch * 37) % 70 < 35;
}

struct Verdict {
  bool fails;
  int most_changes;  // in any one second
  int most_red_changes;
};

struct Case {
  std::string name;
  Picture picture;
  Verdict patches, pixels;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// 70 refreshes a second: a flash every 35 is 2 a second, every 14 is 5. A second from one
// change holds the change a whole period later too (5 changes at 2 a second).
// clang-format off
const Case kCases[] = {
    {"WholeScreenTwiceASecond",     Band(0, 199, 35, 2, kWhite, kBlack),     {false, 5, 0},  {false, 5, 0}},
    {"WholeScreenFiveTimesASecond", Band(0, 199, 14, 2, kWhite, kBlack),     {true, 11, 0},  {true, 11, 0}},
    {"SmallFlicker",                Band(0, 19, 4, 2, kWhite, kBlack),       {false, 0, 0},  {false, 0, 0}},
    {"FastFlickerOverAQuarter",     Band(0, 49, 4, 2, kWhite, kBlack),       {true, 36, 0},  {true, 36, 0}},
    {"SlowFadeToWhite",             Band(0, 199, 0, 0, kWhite, kBlack),      {false, 1, 0},  {false, 1, 0}},
    {"FlickerTooDimToCount",        Band(0, 199, 4, 2, kDimGrey, kBlack),    {false, 0, 0},  {false, 0, 0}},
    {"FlickerTooBrightToCount",     Band(0, 199, 4, 2, kWhite, kLightGrey),  {false, 0, 0},  {false, 0, 0}},
    // Red and a grey of the same luminance: a red flash only.
    {"SaturatedRedFiveTimesASecond", Band(0, 199, 14, 7, kRed, kGreyAsBrightAsRed), {true, 0, 11}, {true, 0, 11}},
    // A fine pattern whose every pixel flips each refresh is seen as its steady average; pixel
    // by pixel, half of them rise and half fall on every refresh: two changes each.
    {"BalancedDitherThatFlips",
     WhiteWhere([](int k, int x, int y) { return Checker(x + k, y); }),     {false, 0, 0},  {true, 142, 0}},
    // Half the pixels of a third of the picture: no quarter of the pixels, but the eye sees
    // that third flicker.
    {"QuarterAreaDitherFlicker",
     WhiteWhere([](int k, int x, int y) { return y < 64 && Lit(k, 4) && Checker(x, y); }),
                                                                             {true, 36, 0},  {false, 0, 0}},
    // A fifth of the picture each refresh: seen as the whole screen flashing 4 times a second.
    {"WipeFourTimesASecond",
     WhiteWhere([](int k, int, int y) { return Wiped(k, y); }),              {true, 9, 0},   {false, 0, 0}},
    {"DotsOutOfStepOverAQuarter", WhiteWhere(OutOfStepDots),                {false, 0, 0},  {false, 0, 0}},
    // The top half and the bottom half trading black and white 3.5 times a second: the mean
    // never moves, yet each trade is a quarter (and more) going up while another goes down.
    {"HalvesTradingPlaces",
     WhiteWhere([](int k, int, int y) { return (y < 100) == ((k / 20) % 2 == 0); }),
                                                                             {true, 8, 0},   {true, 8, 0}},
};
// clang-format on

class FlashVerdict : public testing::TestWithParam<Case> {};

TEST_P(FlashVerdict, IsTheOneTheRulesGive) {
  const Case& c = GetParam();
  std::vector<uint8_t> pixels(64000);
  gentle::FlashAnalysis analysis;
  platform::Palette dac{};
  for (int k = 0; k < 3 * 70; ++k) {
    c.picture(k, pixels.data(), dac);
    analysis.Add(k * gentle_test::kRefreshTicks, pixels.data(), gentle::Measure(dac), "Test");
  }
  const std::vector<gentle::SceneFlashes> scenes = analysis.Scenes();
  ASSERT_EQ(scenes.size(), 1u);
  const auto expect = [](const gentle::ReadFlashes& read, const Verdict& v, const char* how) {
    EXPECT_EQ(!read.failing_seconds.empty(), v.fails) << how;
    EXPECT_EQ(read.most_changes, v.most_changes) << how;
    EXPECT_EQ(read.most_red_changes, v.most_red_changes) << how;
  };
  expect(scenes[0].patches, c.patches, "over patches");
  expect(scenes[0].pixels, c.pixels, "pixel by pixel");
  EXPECT_EQ(!scenes[0].failing_seconds.empty(), c.patches.fails || c.pixels.fails);
}

INSTANTIATE_TEST_SUITE_P(Synthetic, FlashVerdict, testing::ValuesIn(kCases),
                         [](const auto& tested) { return tested.param.name; });

}  // namespace
