// The flash analysis on short synthetic runs: each gets the verdict the flash rules give.
#include "host/gentle/flash_analysis.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/host/gentle/synthetic.h"

namespace {

using gentle_test::kBlack;
using gentle_test::kWhite;
using platform::Rgb6;

constexpr Rgb6 kRed{63, 0, 0};
constexpr Rgb6 kGreyAsBrightAsRed{31, 31, 31};
constexpr Rgb6 kDimGrey{21, 21, 21};    // luminance 0.09
constexpr Rgb6 kLightGrey{58, 58, 58};  // luminance 0.82

struct Case {
  std::string name;
  int first_row, last_row;  // the band that changes
  int period, lit;          // refreshes; a period of 0 fades from `off` to `on` in 63 steps
  Rgb6 on, off;
  bool fails;
  int most_changes;  // in any one second, general and red
  int most_red_changes;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// 70 refreshes a second: a flash every 35 is 2 a second, every 14 is 5. A second from one
// change holds the change a whole period later too (5 changes at 2 a second).
// clang-format off
const Case kCases[] = {
    {"WholeScreenTwiceASecond",      0, 199, 35, 2, kWhite, kBlack,             false, 5,  0},
    {"WholeScreenFiveTimesASecond",  0, 199, 14, 2, kWhite, kBlack,             true,  11, 0},
    {"FastFlickerOverATenth",        0, 19,  4,  2, kWhite, kBlack,             false, 0,  0},
    {"FastFlickerOverAQuarter",      0, 49,  4,  2, kWhite, kBlack,             true,  36, 0},
    {"SlowFadeToWhite",              0, 199, 0,  0, kWhite, kBlack,             false, 1,  0},
    {"FlickerTooDimToCount",         0, 199, 4,  2, kDimGrey, kBlack,           false, 0,  0},
    {"FlickerTooBrightToCount",      0, 199, 4,  2, kWhite, kLightGrey,         false, 0,  0},
    // Red and a grey of the same luminance: a red flash only.
    {"SaturatedRedFiveTimesASecond", 0, 199, 14, 7, kRed,   kGreyAsBrightAsRed, true,  0,  11},
};
// clang-format on

Rgb6 ColourAt(const Case& c, int k) {
  if (c.period == 0) {
    const auto step = [k](uint8_t from, uint8_t to) {
      const int s = k < 63 ? k : 63;
      return static_cast<uint8_t>(from + (to - from) * s / 63);
    };
    return {step(c.off.r, c.on.r), step(c.off.g, c.on.g), step(c.off.b, c.on.b)};
  }
  return gentle_test::Lit(k, c.period, c.lit) ? c.on : c.off;
}

class FlashVerdict : public testing::TestWithParam<Case> {};

TEST_P(FlashVerdict, IsTheOneTheRulesGive) {
  const Case& c = GetParam();
  const std::vector<uint8_t> pixels = gentle_test::Band(c.first_row, c.last_row);
  gentle::FlashAnalysis analysis;
  platform::Palette dac{};
  for (int k = 0; k < 3 * 70; ++k) {
    dac[1] = ColourAt(c, k);
    analysis.Add(k * gentle_test::kRefreshTicks, pixels.data(), gentle::Measure(dac), "Test");
  }
  const std::vector<gentle::SceneFlashes> scenes = analysis.Scenes();
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(!scenes[0].failing_seconds.empty(), c.fails);
  EXPECT_EQ(scenes[0].most_changes, c.most_changes);
  EXPECT_EQ(scenes[0].most_red_changes, c.most_red_changes);
}

INSTANTIATE_TEST_SUITE_P(Synthetic, FlashVerdict, testing::ValuesIn(kCases),
                         [](const auto& tested) { return tested.param.name; });

}  // namespace
