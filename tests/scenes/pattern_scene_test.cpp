// The last scene: product frames against their formula, the melt, the strobe on odd rows and the
// closing picture's end, as the display sampled them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/driver.h"
#include "core/globals.h"
#include "core/screen.h"
#include "pictures/pictures.h"
#include "scenes/scenes.h"
#include "tests/harness/virtual_pc.h"

namespace {

using music::ScriptedSong;
using music::SongPair;
using platform::kDotsPerLine;
using platform::kTicksPerRefresh;
using platform::kTicksPerSecond;
using platform::Ticks;
using testing_pc::Shot;

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr uint8_t kBefore = 200;  // what the screen holds before the scene: no pattern pixel 0
constexpr platform::Rgb6 kWhite{63, 63, 63};
constexpr platform::Rgb6 kBlack{0, 0, 0};

uint8_t Product(int x, int y, int f) {
  return static_cast<uint8_t>((static_cast<int64_t>(x) * y * f) & 0xFF);
}

bool AllZero(const std::vector<uint8_t>& px) {
  return std::all_of(px.begin(), px.end(), [](uint8_t b) { return b == 0; });
}

struct PatternRun {
  std::vector<Shot> shots;
  int16_t multiplier = 0;  // LoopI on return
  platform::Palette dac{};
  std::vector<uint8_t> screen;
  Ticks song_start = 0;
  Ticks returned = 0;  // machine time of the return
};

// The scene from a screen of colour kBefore, started at a retrace so that its first frame is in
// the first refresh the log keeps.
std::unique_ptr<PatternRun> RunPatternScene(const ScriptedSong& song, bool keep_pixels) {
  testing_pc::VirtualPcOptions options;
  options.keep_pixels = keep_pixels;
  testing_pc::VirtualPc pc(options);
  pc.UseSong(song);
  ClearGlobals();
  ::Setup();
  auto run = std::make_unique<PatternRun>();
  run->song_start = pc.machine().Now();
  std::memset(ScreenMemory(), kBefore, kScreenBytes);
  WaitRetrace();
  pc.log().Clear();
  ::PatternScene();
  run->returned = pc.machine().Now();
  run->shots = pc.log().shots();
  run->multiplier = LoopI;
  run->dac = pc.machine().Video().Dac();
  run->screen.assign(ScreenMemory(), ScreenMemory() + kScreenBytes);
  ::Shutdown();
  return run;
}

// A frame of the melt: rows 0..r as the last pattern frame had them, rows r + 1..t - 1 showing
// its row r + 1 and rows t..199 its row r, for some r and t.
bool IsMeltStage(const std::vector<uint8_t>& seen, const std::vector<uint8_t>& original) {
  auto row_is = [&](int seen_row, int original_row) {
    return std::equal(seen.begin() + seen_row * kWidth, seen.begin() + (seen_row + 1) * kWidth,
                      original.begin() + original_row * kWidth);
  };
  for (int r = 0; r < kHeight; ++r) {
    if (!row_is(kHeight - 1, r)) continue;
    int t = kHeight - 1;
    while (t > r && row_is(t, r)) --t;
    bool ok = true;
    for (int y = r + 1; ok && y <= t; ++y) ok = row_is(y, r + 1);
    for (int y = 0; ok && y <= r; ++y) ok = row_is(y, y);
    if (ok) return true;
  }
  return false;
}

// One kept run: 250-odd pattern frames (past frame 256), the melt, a short strobe, the picture.
class PatternSceneFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ScriptedSong song;
    song.Hold({16, 0}, 258 * kTicksPerRefresh)
        .Hold({17, 0}, kTicksPerSecond)
        .Hold({17, 1}, kTicksPerSecond / 5)
        .Hold({26, 62}, kTicksPerSecond);
    run_ = RunPatternScene(song, true);
    const auto& shots = run_->shots;
    first_ = 0;
    while (first_ < shots.size() && shots[first_].pixels[0] == kBefore) ++first_;
  }
  static void TearDownTestSuite() { run_.reset(); }

  static int Frames() { return run_->multiplier - 1; }
  static const std::vector<uint8_t>& Frame(int f) { return run_->shots.at(first_ + f - 1).pixels; }

  static std::unique_ptr<PatternRun> run_;
  static size_t first_;  // the shot of frame 1
};
std::unique_ptr<PatternRun> PatternSceneFrames::run_;
size_t PatternSceneFrames::first_;

TEST_F(PatternSceneFrames, EveryFrameShowsTheLowByteOfTheProducts) {
  ASSERT_LE(first_, 1u) << "the first frame is at most one refresh late";
  ASSERT_GE(Frames(), 256);
  for (int f = 1; f <= Frames(); ++f)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(Frame(f)[y * kWidth + x], Product(x, y, f)) << f << " (" << x << ", " << y << ")";
}

TEST_F(PatternSceneFrames, TellingPixelsOfFrames1And128And256) {
  const auto& dac = run_->shots.at(first_).dac;
  EXPECT_EQ(Frame(1)[8 * kWidth + 16], 128);
  EXPECT_EQ(Frame(1)[127 * kWidth + 1], 127);
  EXPECT_EQ(Frame(1)[128 * kWidth + 1], 128);
  for (int i = 0; i < kWidth; ++i) EXPECT_EQ(Frame(1)[i], 0) << "row 0 is colour 0";
  for (int i = 0; i < kHeight; ++i) EXPECT_EQ(Frame(1)[i * kWidth], 0) << "column 0 is colour 0";
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool white = dac[Frame(128)[y * kWidth + x]] == kWhite;
      ASSERT_EQ(white, x % 2 == 1 && y % 2 == 1) << "(" << x << ", " << y << ")";
    }
  EXPECT_TRUE(AllZero(Frame(256)));
}

TEST_F(PatternSceneFrames, PaletteIsSplitAtColour128) {
  for (size_t i = 0; i < first_ + Frames(); ++i) {
    const auto& dac = run_->shots[i].dac;
    for (int c = 0; c < 256; ++c) ASSERT_EQ(dac[c], c >= 128 ? kWhite : kBlack) << i << " " << c;
  }
}

TEST_F(PatternSceneFrames, MeltPullsTheLastFrameDownAtTheBusRateToColourZero) {
  const std::vector<uint8_t>& last = Frame(Frames());
  size_t i = first_ + Frames();
  int stages = 0;
  while (i < run_->shots.size() && !AllZero(run_->shots[i].pixels)) {
    ASSERT_TRUE(IsMeltStage(run_->shots[i].pixels, last)) << "shot " << i;
    ++stages;
    ++i;
  }
  // 6,432,000 bytes at 8 MB/s: about 0.8 s, 56 refreshes.
  EXPECT_GE(stages, 50);
  EXPECT_LE(stages, 62);
  ASSERT_LT(i, run_->shots.size()) << "the melt ends with every pixel colour 0";
}

TEST_F(PatternSceneFrames, StrobeFlashesTheBlackScreenAndClosingPictureEnds) {
  bool flashed = false;
  for (const Shot& shot : run_->shots) {
    if (shot.tags.position != 17 || shot.tags.row != 1) continue;
    if (shot.dac[15] == kWhite) break;
    ASSERT_TRUE(AllZero(shot.pixels));
    EXPECT_EQ(shot.dac[0], kWhite);
    flashed = true;
  }
  EXPECT_TRUE(flashed);
  EXPECT_EQ(run_->screen, std::vector<uint8_t>(ClosingPicture, ClosingPicture + kPictureBytes));
  platform::Palette expected;
  for (int c = 0; c < 256; ++c) expected[c] = c >= 128 || c == 15 ? kWhite : kBlack;
  EXPECT_EQ(run_->dac, expected);
}

// The strobe and the closing picture against a song that plays odd and even rows, one odd row of
// a quarter refresh, and a closing phase that leaves position 26 before row 61.
TEST(PatternSceneStrobe, WhiteOnOddRowsBlackOnEvenOnesAndAStartedFlashCompletes) {
  constexpr Ticks kLine = kDotsPerLine;
  constexpr Ticks kRow = ScriptedSong::kRowTicks;
  ScriptedSong song;
  song.Hold({16, 0}, kTicksPerSecond / 20).Hold({17, 0}, kTicksPerSecond * 6 / 5);
  song.Rows(17, 1, 8);
  // The short odd row begins just after a refresh has been sampled, so the next refresh comes
  // after it has ended, while its flash still runs.
  const Ticks before_short = kTicksPerSecond / 20 + kTicksPerSecond * 6 / 5 + 8 * kRow;
  const Ticks short_start = (before_short / kTicksPerRefresh + 2) * kTicksPerRefresh + 45 * kLine;
  song.Hold({17, 8}, short_start - before_short)
      .Hold({17, 9}, kTicksPerRefresh / 4)
      .Hold({17, 10}, kTicksPerSecond / 2)
      .Hold({26, 2}, kTicksPerSecond / 4)
      .Hold({26, 60}, kTicksPerSecond / 4)
      .Hold({0, 61}, kTicksPerSecond / 4);
  const Ticks closing_end = short_start + kTicksPerRefresh / 4 + kTicksPerSecond * 5 / 4;
  song.Hold({26, 61}, kTicksPerSecond);
  const std::unique_ptr<PatternRun> run = RunPatternScene(song, false);

  auto odd_row_within = [&](Ticks from, Ticks to) {
    for (Ticks t = from; t <= to; t += kLine)
      if (song.PairAt(t - run->song_start).row % 2 == 1) return true;
    return false;
  };
  bool saw_run_on = false;
  for (const Shot& shot : run->shots) {
    if (shot.tags.position != 17 || shot.tags.row == 0) continue;
    const bool white = shot.dac[0] == kWhite;
    if (shot.tags.row % 2 == 1) {
      EXPECT_TRUE(white) << "row " << shot.tags.row << " at " << shot.time;
    } else if (white) {
      EXPECT_TRUE(odd_row_within(shot.time - 2 * kTicksPerRefresh, shot.time))
          << "white only while a flash begun in an odd row completes";
      if (shot.tags.row == 10) saw_run_on = true;
    }
  }
  EXPECT_TRUE(saw_run_on) << "the flash of the quarter-refresh odd row outlasts it";

  // Position 26 first comes with an even row: the picture at once, no flash.
  const auto first26 = std::find_if(run->shots.begin(), run->shots.end(),
                                    [](const Shot& s) { return s.tags.position == 26; });
  ASSERT_NE(first26, run->shots.end());
  EXPECT_EQ(first26->dac[15], kWhite);
  EXPECT_EQ(first26->dac[0], kBlack);
  // Row 60 of position 26 and row 61 of another position do not end it.
  EXPECT_GE(run->returned - run->song_start, closing_end);
  EXPECT_LE(run->returned - run->song_start, closing_end + kTicksPerRefresh);
}

// What the first poll that reports position 26 finds in the row.
struct LastPositionCase {
  const char* name;
  uint16_t row;
  bool one_more_flash;
};

class PatternSceneLastPosition : public ::testing::TestWithParam<LastPositionCase> {};

TEST_P(PatternSceneLastPosition, AnOddRowAtTheFirstPollOfPosition26FlashesOnceMore) {
  const LastPositionCase& c = GetParam();
  ScriptedSong song;
  song.Hold({16, 0}, kTicksPerSecond / 20)
      .Hold({17, 0}, kTicksPerSecond * 6 / 5)
      .Hold({26, c.row}, kTicksPerSecond / 2)
      .Hold({26, 61}, kTicksPerSecond);
  const std::unique_ptr<PatternRun> run = RunPatternScene(song, false);
  std::vector<const Shot*> at_26;
  for (const Shot& s : run->shots)
    if (s.tags.position == 26 && s.tags.row == c.row) at_26.push_back(&s);
  ASSERT_GE(at_26.size(), 10u);
  EXPECT_EQ(at_26[0]->dac[0] == kWhite, c.one_more_flash);
  EXPECT_EQ(at_26[0]->dac[15] == kWhite, !c.one_more_flash) << "the picture after the flash";
  // One flash only: the strobe has ended, the picture shows on black.
  for (size_t i = 2; i < at_26.size(); ++i) {
    EXPECT_EQ(at_26[i]->dac[0], kBlack) << i;
    EXPECT_EQ(at_26[i]->dac[15], kWhite) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, PatternSceneLastPosition,
                         ::testing::Values(LastPositionCase{"EvenRow", 2, false},
                                           LastPositionCase{"OddRow", 1, true}),
                         [](const ::testing::TestParamInfo<LastPositionCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(PatternSceneOneFrame, Position17AtTheFirstPollDrawsExactlyOneFrame) {
  ScriptedSong song;
  song.Hold({17, 0}, kTicksPerSecond).Hold({26, 61}, kTicksPerSecond);
  const std::unique_ptr<PatternRun> run = RunPatternScene(song, false);
  EXPECT_EQ(run->multiplier, 2);
}

}  // namespace
