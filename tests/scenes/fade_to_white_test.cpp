// The fade to white: 64 retraces, one whole step per sampled refresh, every value one higher
// per step until all is white, and the song left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/driver.h"
#include "core/globals.h"
#include "core/screen.h"
#include "music/kit_options.h"
#include "music/midas.h"
#include "platform/pc.h"
#include "scenes/scenes.h"
#include "tests/harness/virtual_pc.h"

namespace {

using platform::kTicksPerRefresh;
using platform::Palette;
using platform::Ticks;

constexpr Ticks kRefresh = kTicksPerRefresh;

// Every value 0..63 in every component somewhere, 63 among them (which must never move).
Palette StartingPalette() {
  Palette p{};
  for (int e = 0; e < 256; ++e) {
    p[e] = {static_cast<uint8_t>(e % 64), static_cast<uint8_t>((e * 7 + 3) % 64),
            static_cast<uint8_t>(63 - e % 64)};
  }
  return p;
}

// The palette after step k (0..63): every value raised by one per step, up to 63.
Palette AfterStep(const Palette& start, int k) {
  Palette p = start;
  for (platform::Rgb6& c : p) {
    c.r = static_cast<uint8_t>(std::min(63, c.r + k + 1));
    c.g = static_cast<uint8_t>(std::min(63, c.g + k + 1));
    c.b = static_cast<uint8_t>(std::min(63, c.b + k + 1));
  }
  return p;
}

// The step whose palette `dac` is, or -1.
int StepShown(const Palette& start, const Palette& dac) {
  for (int k = 0; k <= 63; ++k)
    if (AfterStep(start, k) == dac) return k;
  return -1;
}

struct FadeRun {
  Ticks start;
  Ticks end;
  std::vector<testing_pc::Shot> shots;  // the refreshes sampled while the fade ran
};

// The read-back and step 0 take 2,048 port accesses (51,200 ticks) before the first wait.
enum class StartPoint {
  kAfterFrameScanOut,      // as a frame loop leaves the machine: just after the sample
  kWellBeforeRetrace,      // 60,000 ticks before a retrace begins: all is written before it
  kRetraceDuringReadBack,  // 10,000 ticks before: that refresh is sampled amid the read-back
};

Ticks TicksBeforeRetrace(StartPoint point) {
  return point == StartPoint::kWellBeforeRetrace ? 60'000 : 10'000;
}

class FadeToWhiteTest : public ::testing::Test {
 protected:
  FadeRun RunFadeFrom(StartPoint point) {
    pc_.UseSong(music::ScriptedSong().Rows(11, 0, 63, kRefresh / 3).Rows(12, 0, 63));
    ClearGlobals();
    ::Setup();
    for (int e = 0; e < 256; ++e) SetColor(e, start_[e].r, start_[e].g, start_[e].b);
    uint8_t* screen = ScreenMemory();
    for (int i = 0; i < kScreenBytes; ++i) screen[i] = static_cast<uint8_t>(i * 31 + i / 320);
    std::memcpy(screen_before_.data(), screen, kScreenBytes);

    PollMusic();  // the last pair asked for before the fade: position 11, row 0
    auto& machine = pc_.machine();
    machine.WaitUntil(5 * kRefresh);
    if (point == StartPoint::kAfterFrameScanOut) {
      pc::FrameDone();
    } else {
      const Ticks now = machine.Now();
      machine.WaitUntil((now / kRefresh + 1) * kRefresh - TicksBeforeRetrace(point));
    }
    pc_.log().Clear();
    FadeRun run;
    run.start = machine.Now();
    FadeToWhite();
    run.end = machine.Now();
    run.shots = pc_.log().shots();
    return run;
  }

  testing_pc::VirtualPc pc_;
  const Palette start_ = StartingPalette();
  std::array<uint8_t, kScreenBytes> screen_before_{};
};

TEST_F(FadeToWhiteTest, LastsSixtyFourRetracesAndEndsAtTheStartOfOne) {
  const FadeRun run = RunFadeFrom(StartPoint::kAfterFrameScanOut);
  int retrace_starts = 0;
  for (Ticks r = (run.start / kRefresh + 1) * kRefresh; r <= run.end; r += kRefresh)
    ++retrace_starts;
  EXPECT_EQ(retrace_starts, 64);
  EXPECT_LT(run.end % kRefresh, platform::kRetraceTicks) << "returns inside the 64th retrace";
}

// The display samples each refresh as its retrace begins, so every step shows in exactly one
// refresh: step 0 at the retrace the first wait reaches (the read-back and step 0 are written
// before it), each later step, written right after a retrace, at the next one. A refresh sampled
// during the read-back, which changes nothing, still shows the palette the fade started from.
struct StartCase {
  StartPoint point;
  size_t refreshes_before_step_0;  // showing the starting palette
};

class FadeStartTest : public FadeToWhiteTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(FadeStartTest, EachSampledRefreshShowsTheNextWholeStepUpToAllWhite) {
  const FadeRun run = RunFadeFrom(GetParam().point);
  const size_t before = GetParam().refreshes_before_step_0;
  // Steps 62 and 63 look alike (the last one writes all white again), so compare palettes.
  ASSERT_EQ(run.shots.size(), before + 64) << "one refresh per step, 64 steps";
  for (size_t i = 0; i < run.shots.size(); ++i) {
    const testing_pc::Shot& shot = run.shots[i];
    const Palette expected = i < before ? start_ : AfterStep(start_, static_cast<int>(i - before));
    EXPECT_TRUE(shot.dac == expected)
        << "refresh " << shot.number << " shows step " << StepShown(start_, shot.dac)
        << " (-1: the starting, a torn or a foreign palette), not step "
        << static_cast<int>(i) - static_cast<int>(before);
  }
  const Palette white = AfterStep(start_, 63);
  EXPECT_TRUE(std::all_of(white.begin(), white.end(), [](platform::Rgb6 c) {
    return c == platform::Rgb6{63, 63, 63};
  }));
  EXPECT_EQ(run.shots.back().dac, white);
  EXPECT_EQ(pc_.machine().Video().Dac(), white);
}

INSTANTIATE_TEST_SUITE_P(StartPoints, FadeStartTest,
                         ::testing::Values(StartCase{StartPoint::kAfterFrameScanOut, 0},
                                           StartCase{StartPoint::kWellBeforeRetrace, 0},
                                           StartCase{StartPoint::kRetraceDuringReadBack, 1}));

TEST_F(FadeToWhiteTest, AValueVReachesSixtyThreeInStepSixtyTwoMinusVAndStaysThere) {
  const FadeRun run = RunFadeFrom(StartPoint::kWellBeforeRetrace);
  // Entry e starts with red e mod 64: follow the red of entries 0..63 through the steps seen.
  for (int v = 0; v <= 63; ++v) {
    int first_full = -1;
    for (const testing_pc::Shot& shot : run.shots) {
      const int k = StepShown(start_, shot.dac);
      if (k == -1) continue;
      if (shot.dac[v].r == 63 && first_full == -1) first_full = k;
      if (first_full != -1) {
        EXPECT_EQ(shot.dac[v].r, 63) << "value " << v << " step " << k;
      }
    }
    EXPECT_EQ(first_full, v == 63 ? 0 : 62 - v) << "value " << v;
  }
}

TEST_F(FadeToWhiteTest, LeavesTheScreenAndTheSongAloneAndSavesAllWhite) {
  RunFadeFrom(StartPoint::kAfterFrameScanOut);
  EXPECT_EQ(std::memcmp(ScreenMemory(), screen_before_.data(), kScreenBytes), 0);
  for (int e = 0; e < 256; ++e) {
    EXPECT_EQ(SavedPalette[e][0], 63);
    EXPECT_EQ(SavedPalette[e][1], 63);
    EXPECT_EQ(SavedPalette[e][2], 63);
  }
  // The song moved on to position 12 meanwhile, but nothing asked where it was.
  EXPECT_EQ(music::PairAt(pc_.machine().Now()).position, 12);
  ASSERT_NE(PlayerInfo, nullptr);
  EXPECT_EQ(PlayerInfo->Position, 11);
  EXPECT_EQ(PlayerInfo->Row, 0);
  EXPECT_EQ(LoopI, 63);
  EXPECT_EQ(LoopR, 255);
}

}  // namespace
