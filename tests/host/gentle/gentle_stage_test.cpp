// The gentle stage on short synthetic runs: what passes stays byte for byte, what would fail is
// limited just enough that nothing does, and every change of the picture still shows.
#include "host/gentle/gentle_stage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "host/gentle/flash_analysis.h"
#include "host/gentle/flash_rules.h"
#include "tests/host/gentle/synthetic.h"

namespace {

using gentle_test::kBlack;
using gentle_test::kRefreshTicks;
using gentle_test::kWhite;
using gentle_test::Lit;
using platform::Rgb6;

// Refresh k of a run: its indices and DAC.
using Picture = std::function<void(int k, uint8_t* pixels, platform::Palette& dac)>;

struct Case {
  std::string name;
  Picture picture;
  bool fails_as_given;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

Picture Flashing(int first_row, int last_row, int period, int lit, Rgb6 on, Rgb6 off) {
  const std::vector<uint8_t> band = gentle_test::Band(first_row, last_row);
  return [=](int k, uint8_t* pixels, platform::Palette& dac) {
    std::memcpy(pixels, band.data(), band.size());
    dac[1] = Lit(k, period, lit) ? on : off;
  };
}

// Bit 7 of x * y * k, black or white: every pixel flips now and then, about half of them on
// each refresh, a quarter each way.
void ProductPattern(int k, uint8_t* pixels, platform::Palette& dac) {
  for (int i = 1; i < 256; ++i) dac[i] = i < 128 ? kBlack : kWhite;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) pixels[y * 320 + x] = static_cast<uint8_t>(x * y * (k + 1));
  }
}

const Case kCases[] = {
    {"WhiteTwiceASecond", Flashing(0, 199, 35, 2, kWhite, kBlack), false},
    {"WhiteNineTimesASecond", Flashing(0, 199, 8, 2, kWhite, kBlack), true},
    {"WhiteOnOddRowsOfASong", Flashing(0, 199, 16, 10, kWhite, kBlack), true},
    {"FlickerOverATenth", Flashing(0, 19, 4, 2, kWhite, kBlack), false},
    {"RedFiveTimesASecond", Flashing(0, 199, 14, 7, {63, 0, 0}, {31, 31, 31}), true},
    {"ProductPattern", ProductPattern, true},
};

class GentleStage : public testing::TestWithParam<Case> {};

TEST_P(GentleStage, KeepsEverySecondWithinTheRulesAndEveryChangeVisible) {
  const Case& c = GetParam();
  gentle::GentleStage stage;
  gentle::FlashAnalysis given, shown;
  std::vector<uint8_t> pixels(64000), last_given, last_shown;
  platform::Palette dac{}, last_given_dac{}, last_shown_dac{};
  const auto looks = [](const uint8_t* p, const platform::Palette& d, int at) { return d[p[at]]; };
  int calmed = 0;
  for (int k = 0; k < 4 * 70; ++k) {
    c.picture(k, pixels.data(), dac);
    const platform::Refresh refresh{k, k * kRefreshTicks, platform::kMode13h, pixels.data(), &dac};
    const platform::Refresh& out = stage.Show(refresh);
    given.Add(refresh.time, pixels.data(), gentle::Measure(dac), "Test");
    shown.Add(refresh.time, out.pixels, gentle::Measure(*out.dac), "Test");
    const bool untouched = &out == &refresh;
    calmed += !untouched;
    if (!c.fails_as_given) {
      ASSERT_TRUE(untouched) << "refresh " << k << " passes as it is";
    }
    if (k > 0) {
      bool given_changed = false, shown_changed = false;
      for (int p = 0; p < 64000; ++p) {
        given_changed |=
            !(looks(pixels.data(), dac, p) == looks(last_given.data(), last_given_dac, p));
        shown_changed |=
            !(looks(out.pixels, *out.dac, p) == looks(last_shown.data(), last_shown_dac, p));
      }
      if (given_changed) {
        EXPECT_TRUE(shown_changed) << "refresh " << k;
      }
    }
    last_given = pixels;
    last_given_dac = dac;
    last_shown.assign(out.pixels, out.pixels + 64000);
    last_shown_dac = *out.dac;
  }
  EXPECT_EQ(!given.Scenes()[0].failing_seconds.empty(), c.fails_as_given);
  EXPECT_TRUE(shown.Scenes()[0].failing_seconds.empty());
  if (c.fails_as_given) {
    EXPECT_GT(calmed, 0);
    // Three flashes in a second pass as they are: only the rest are limited.
    const gentle::SceneFlashes s = shown.Scenes()[0];
    EXPECT_EQ(std::max({s.patches.most_changes, s.patches.most_red_changes, s.pixels.most_changes,
                        s.pixels.most_red_changes}),
              gentle::kMostChangesPerSecond);
  }
  EXPECT_EQ(stage.counts().held, 0) << "limited in contrast, never frozen";
}

INSTANTIATE_TEST_SUITE_P(Synthetic, GentleStage, testing::ValuesIn(kCases),
                         [](const auto& tested) { return tested.param.name; });

// A white flash on black that would be one too many becomes a grey pulse: still seen, under the
// swing that counts by the stage's margin.
TEST(GentleStageFlash, OneTooManyBecomesAPulseJustUnderTheSwing) {
  gentle::GentleStage stage;
  const Picture picture = Flashing(0, 199, 8, 2, kWhite, kBlack);
  std::vector<uint8_t> pixels(64000);
  platform::Palette dac{};
  int pulses = 0;
  for (int k = 0; k < 70; ++k) {
    picture(k, pixels.data(), dac);
    const platform::Refresh refresh{k, k * kRefreshTicks, platform::kMode13h, pixels.data(), &dac};
    const platform::Refresh& out = stage.Show(refresh);
    if (&out == &refresh || !Lit(k, 8)) continue;
    ++pulses;
    EXPECT_EQ(std::memcmp(out.pixels, refresh.pixels, 64000), 0) << "the indices are kept";
    const float y = gentle::RelativeLuminance(gentle::Widen((*out.dac)[1]));
    EXPECT_LT(y, gentle::kGentleMargin * gentle::kLuminanceSwing);
    EXPECT_GT(y, 0.6f * gentle::kLuminanceSwing);
  }
  EXPECT_GT(pulses, 0);
}

// A calmed flash whose white then stays: after a second it is no flash, and shows as it is.
TEST(GentleStageFlash, WhiteThatStaysIsShownAfterASecond) {
  gentle::GentleStage stage;
  const Picture flashing = Flashing(0, 199, 8, 2, kWhite, kBlack);
  std::vector<uint8_t> pixels(64000);
  platform::Palette dac{};
  int first_calmed = -1, last_calmed = -1;
  for (int k = 0; k < 4 * 70; ++k) {
    flashing(k < 64 ? k : 64, pixels.data(), dac);  // refresh 64 starts a flash that stays
    const platform::Refresh refresh{k, k * kRefreshTicks, platform::kMode13h, pixels.data(), &dac};
    if (&stage.Show(refresh) != &refresh) {
      if (k >= 64 && first_calmed < 0) first_calmed = k;
      last_calmed = k;
    }
  }
  EXPECT_EQ(first_calmed, 64) << "the flash that stays starts as a pulse";
  EXPECT_LT(last_calmed, 64 + 71) << "and is shown as it is within a second";
}

}  // namespace

// Switched on in the middle of flashes nine times a second, the stage calms the very next flash
// that is one too many: it followed the flashes while it was off.
TEST(GentleStageFlash, SwitchedOnItCalmsAtOnce) {
  gentle::GentleStage stage;
  gentle::FlashAnalysis shown;
  const Picture picture = Flashing(0, 199, 8, 2, kWhite, kBlack);
  std::vector<uint8_t> pixels(64000);
  platform::Palette dac{};
  constexpr int kSwitchedOn = 72;  // a flash begins
  int first_calmed = -1;
  for (int k = 0; k < 3 * 70; ++k) {
    picture(k, pixels.data(), dac);
    const platform::Refresh refresh{k, k * kRefreshTicks, platform::kMode13h, pixels.data(), &dac};
    const platform::Refresh* out = &refresh;
    if (k < kSwitchedOn) {
      stage.Watch(refresh);
    } else {
      out = &stage.Show(refresh);
    }
    if (out != &refresh && first_calmed < 0) first_calmed = k;
    shown.Add(refresh.time, out->pixels, gentle::Measure(*out->dac), "Test");
    if (k >= kSwitchedOn + 70) {
      EXPECT_FALSE(shown.Fails(static_cast<size_t>(k))) << "a second after, refresh " << k;
    }
  }
  EXPECT_EQ(first_calmed, kSwitchedOn) << "its first flash is one too many";
}
