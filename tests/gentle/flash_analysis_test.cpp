// The flash analysis on short synthetic runs: each gets the verdict the flash rules give.
#include "host/gentle/flash_analysis.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/gentle/synthetic.h"

namespace {

using gentle_test::kBlack;
using gentle_test::kRefreshTicks;
using gentle_test::kWhite;
using gentle_test::Lit;

struct Case {
  std::string name;
  gentle_test::Synthetic run;
  bool fails;
  int most_changes;  // in any one second, general
  int most_red_changes;
};

// 70 refreshes a second: a flash every 35 is 2 a second, every 14 is 5. A second from one
// change holds the change a whole period later too (5 changes at 2 a second).
const Case kCases[] = {
    {"WholeScreenTwiceASecond",
     {0, 199, [](int k, auto& in) { in = Lit(k, 35) ? kWhite : kBlack; }},
     false,
     5,
     0},
    {"WholeScreenFiveTimesASecond",
     {0, 199, [](int k, auto& in) { in = Lit(k, 14) ? kWhite : kBlack; }},
     true,
     10,
     0},
    {"FastFlickerOverATenth",
     {0, 19, [](int k, auto& in) { in = Lit(k, 4) ? kWhite : kBlack; }},
     false,
     0,
     0},
    {"JustOverAQuarterFlickering",
     {0, 50, [](int k, auto& in) { in = Lit(k, 4) ? kWhite : kBlack; }},
     true,
     36,
     0},
    {"SlowFadeToWhite",
     {0, 199,
      [](int k, auto& in) {
        const auto v = static_cast<uint8_t>(k < 63 ? k : 63);
        in = {v, v, v};
      }},
     false,
     1,
     0},
    {"FlickerTooDimToCount",  // black and a grey of luminance 0.09
     {0, 199,
      [](int k, auto& in) {
        in = Lit(k, 4) ? platform::Rgb6{21, 21, 21} : kBlack;
      }},
     false,
     0,
     0},
    {"FlickerTooBrightToCount",  // white and a grey of luminance 0.82
     {0, 199,
      [](int k, auto& in) {
        in = Lit(k, 4) ? kWhite : platform::Rgb6{58, 58, 58};
      }},
     false,
     0,
     0},
    // Full red and a grey of the same luminance: no general flash, only a red one.
    {"SaturatedRedFiveTimesASecond",
     {0, 199,
      [](int k, auto& in) {
        in = Lit(k, 14, 7) ? platform::Rgb6{63, 0, 0} : platform::Rgb6{31, 31, 31};
      }},
     true,
     0,
     10},
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class FlashVerdict : public testing::TestWithParam<Case> {};

TEST_P(FlashVerdict, IsTheOneTheRulesGive) {
  const Case& c = GetParam();
  const std::vector<uint8_t> pixels = gentle_test::Band(c.run.first_row, c.run.last_row);
  gentle::FlashAnalysis analysis;
  platform::Palette dac{};
  for (int k = 0; k < 3 * 70; ++k) {
    c.run.colours(k, dac[1]);
    analysis.Add(k * kRefreshTicks, pixels.data(), gentle::Measure(dac), "Test");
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
