// The waving flag: every frame the display sampled, checked against the flag cells' formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
using platform::kTicksPerRefresh;
using platform::kTicksPerSecond;
using platform::Ticks;

constexpr int kWidth = 320;
constexpr int kBandTop = 130;

// The path of the flag's columns: the table's formula for slots 1..225, 0 in the unwritten slots
// 226..255, and the formula continued beyond them.
int PathXOf(int slot) {
  if (slot >= 226 && slot <= 255) return 0;
  return static_cast<int>(std::lround(13 * std::sin(12.0 * slot / 360))) + 60;
}
int PathYOf(int slot) {
  if (slot >= 226 && slot <= 255) return 0;
  return static_cast<int>(std::lround(20 * std::sin(45.0 * slot / 360))) + 40;
}

// A blue field (1) with a yellow cross in columns 6..8 and rows 4..5 (29), plus the column.
uint8_t CellColour(int r, int j) {
  const bool cross = (j >= 6 && j <= 8) || r == 4 || r == 5;
  return static_cast<uint8_t>((cross ? 29 : 1) + j);
}

struct Offset {
  int dx, dy;
  bool operator==(const Offset&) const = default;
};
Offset ColumnOffset(int frame, int j) {
  return {PathXOf(frame + j), PathYOf(frame + j)};
}

using Frame = std::vector<uint8_t>;

void FillBlock(Frame& px, int x0, int y0, uint8_t colour) {
  for (int y = y0; y < y0 + 5; ++y)
    for (int x = x0; x < x0 + 5; ++x) px[y * kWidth + x] = colour;
}

// Which pixels flag frame f covers.
std::vector<bool> FlagCover(int f) {
  std::vector<bool> cover(kScreenBytes, false);
  for (int r = 0; r <= 9; ++r)
    for (int j = 1; j <= 20; ++j) {
      const Offset o = ColumnOffset(f, j);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) cover[(4 * r + o.dy + y) * kWidth + 4 * j + o.dx + x] = true;
    }
  return cover;
}

bool InWalkBand(int index) {
  return index >= kBandTop * kWidth && index < kBandTop * kWidth + 20000;
}

// Frame f as the flag's description draws it: the text picture, the last frame's cells in
// colour 0, this frame's cells in drawing order, the walk band (B on odd frames) opaque below.
Frame ExpectedFrame(int f) {
  Frame px(FlagTextPicture, FlagTextPicture + kPictureBytes);
  const int previous = f == 1 ? 1 : f - 1;
  for (int r = 0; r <= 9; ++r)
    for (int j = 1; j <= 20; ++j) {
      const Offset o = ColumnOffset(previous, j);
      FillBlock(px, 4 * j + o.dx, 4 * r + o.dy, 0);
    }
  for (int r = 0; r <= 9; ++r)
    for (int j = 1; j <= 20; ++j) {
      const Offset o = ColumnOffset(f, j);
      FillBlock(px, 4 * j + o.dx, 4 * r + o.dy, CellColour(r, j));
    }
  const uint8_t* walk = (f % 2 == 1) ? WalkFrameB : WalkFrameA;
  for (int y = 0; y <= 61; ++y)
    for (int x = 0; x < kWidth; ++x) px[(kBandTop + y) * kWidth + x] = walk[y * kWidth + x];
  for (int x = 0; x < 160; ++x) px[192 * kWidth + x] = walk[62 * kWidth + x];
  return px;
}

::testing::AssertionResult SameFrame(const Frame& seen, const Frame& expected) {
  for (int i = 0; i < kScreenBytes; ++i)
    if (seen[i] != expected[i])
      return ::testing::AssertionFailure()
             << "pixel (" << i % kWidth << ", " << i / kWidth << ") is " << int{seen[i]}
             << ", expected " << int{expected[i]};
  return ::testing::AssertionSuccess();
}

// Where the top left block of column j lies in a seen frame: the topmost, then leftmost pixel
// of the colour of cell (0, j), a colour no other column uses and that nothing later covers.
Offset MeasuredOffset(const Frame& px, int j) {
  const uint8_t colour = CellColour(0, j);
  for (int y = 0; y < kBandTop; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (px[y * kWidth + x] == colour) return {x - 4 * j, y};
  return {-1000, -1000};
}

// What the scene left behind, from one run through frame 252 (past the corner and the end of
// the path tables), started the way the interlude hands over.
struct FlagRun {
  std::vector<testing_pc::Shot> shots;
  int16_t prev_phase = 0;
  int16_t frame_counter = 0;
  platform::Palette dac{};
  Frame screen;
  bool back_buffer_cleared = false;
  size_t heap_used = 0;
};

constexpr int kFramesAtPosition9 = 252;

// The interlude's hand-over: mode 13h freshly set, the song just past the start of position 9.
// The scene starts right at a retrace, so its first frame is the first refresh sampled.
void StartLikeTheInterlude() {
  ClearGlobals();
  ::Setup();
  SetVideoMode(kGraphicsMode);
  WaitRetrace();
}

class FlagSceneFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing_pc::VirtualPcOptions options;
    options.keep_pixels = true;
    testing_pc::VirtualPc pc(options);
    ScriptedSong song;
    song.Hold({9, 0}, kFramesAtPosition9 * kTicksPerRefresh).Hold({12, 0}, kTicksPerSecond);
    pc.UseSong(song);
    StartLikeTheInterlude();
    pc.log().Clear();
    ::FlagScene();
    run_ = std::make_unique<FlagRun>();
    run_->shots = pc.log().shots();
    run_->prev_phase = PrevPhase;
    run_->frame_counter = LoopM;
    run_->dac = pc.machine().Video().Dac();
    run_->screen.assign(ScreenMemory(), ScreenMemory() + kScreenBytes);
    run_->back_buffer_cleared = BackBuffer == nullptr;
    run_->heap_used = pc.machine().DosHeap().Used();
    ::Shutdown();
  }
  static void TearDownTestSuite() { run_.reset(); }

  static const Frame& Seen(int f) { return run_->shots.at(f - 1).pixels; }
  static int Frames() { return static_cast<int>(run_->shots.size()); }

  static std::unique_ptr<FlagRun> run_;
};
std::unique_ptr<FlagRun> FlagSceneFrames::run_;

TEST_F(FlagSceneFrames, EachRefreshShowsTheNextWholeFrameAndPrevPhaseEndsAtTheLast) {
  ASSERT_GE(Frames(), 240) << "the run must pass frame 235";
  EXPECT_EQ(run_->prev_phase, Frames()) << "one frame per refresh, PrevPhase = last frame";
  EXPECT_EQ(run_->frame_counter, Frames() + 1);
  EXPECT_TRUE(SameFrame(run_->screen, ExpectedFrame(Frames()))) << "the last frame stays";
  // Only the poll after the last frame saw position 12.
  for (int f = 1; f < Frames(); ++f) EXPECT_EQ(run_->shots[f - 1].tags.position, 9) << f;
}

TEST_F(FlagSceneFrames, EveryFrameMatchesTheCellFormulas) {
  for (int f = 1; f <= Frames(); ++f) ASSERT_TRUE(SameFrame(Seen(f), ExpectedFrame(f))) << f;
}

TEST_F(FlagSceneFrames, EraseWorksOnAFreshBackground) {
  for (int f = 1; f <= Frames(); ++f) {
    const std::vector<bool> now = FlagCover(f);
    const std::vector<bool> before = FlagCover(f == 1 ? 1 : f - 1);
    for (int i = 0; i < kScreenBytes; ++i) {
      if (now[i] || InWalkBand(i)) continue;
      // What the last flag covered is colour 0; everything else is the text picture, with no
      // trace of older frames.
      const uint8_t expected = before[i] ? 0 : FlagTextPicture[i];
      ASSERT_EQ(Seen(f)[i], expected)
          << "frame " << f << " pixel (" << i % kWidth << ", " << i / kWidth << ")";
    }
  }
}

TEST_F(FlagSceneFrames, LaterBlocksCoverEarlierOnes) {
  // In the corner frames the cells form a plain grid 4 pixels apart: block (r, j + 1) covers the
  // right edge of (r, j), block (r + 1, j) its lower edge, as rows go down and columns right.
  for (int f = 225; f <= 235; ++f)
    for (int r = 0; r <= 9; ++r)
      for (int j = 1; j <= 20; ++j) {
        const uint8_t* px = Seen(f).data();
        EXPECT_EQ(px[4 * r * kWidth + 4 * j], CellColour(r, j)) << f << " " << r << " " << j;
        if (j < 20) {
          EXPECT_EQ(px[4 * r * kWidth + 4 * j + 4], CellColour(r, j + 1)) << f;
        }
        if (r < 9) {
          EXPECT_EQ(px[(4 * r + 4) * kWidth + 4 * j], CellColour(r + 1, j)) << f;
        }
      }
}

TEST_F(FlagSceneFrames, WalkBandAlternatesFromFrameBInTheFirstFrame) {
  for (int f = 1; f <= Frames(); ++f) {
    const uint8_t* walk = (f % 2 == 1) ? WalkFrameB : WalkFrameA;
    ASSERT_TRUE(std::equal(walk, walk + 20000, Seen(f).begin() + kBandTop * kWidth)) << f;
  }
}

TEST_F(FlagSceneFrames, WaveMovesOneColumnTowardsColumnOnePerFrame) {
  for (int f = 1; f < Frames(); ++f)
    for (int j = 1; j < 20; ++j)
      ASSERT_EQ(MeasuredOffset(Seen(f + 1), j), MeasuredOffset(Seen(f), j + 1))
          << "frame " << f + 1 << " column " << j;
}

TEST_F(FlagSceneFrames, FlagLiesUndisplacedInTheCornerFromFrame225To235) {
  for (int f = 225; f <= 235; ++f)
    for (int j = 1; j <= 20; ++j) ASSERT_EQ(MeasuredOffset(Seen(f), j), (Offset{0, 0})) << f;
  EXPECT_NE(MeasuredOffset(Seen(224), 1), (Offset{0, 0})) << "slot 225 is still on the path";
  EXPECT_NE(MeasuredOffset(Seen(236), 20), (Offset{0, 0})) << "slot 256 is past the tables";
}

TEST_F(FlagSceneFrames, FlagWavesOnSmoothlyAfterFrame235) {
  for (int f = 236; f <= Frames(); ++f)
    for (int j = 1; j <= 20; ++j) {
      const int slot = f + j;
      if (slot <= 255) continue;
      const Offset seen = MeasuredOffset(Seen(f), j);
      EXPECT_EQ(seen, ColumnOffset(f, j)) << f << " " << j;
      EXPECT_TRUE(seen.dx >= 47 && seen.dx <= 73 && seen.dy >= 20 && seen.dy <= 60) << f;
      if (j < 20) {
        EXPECT_LE(std::abs(MeasuredOffset(Seen(f), j + 1).dx - seen.dx), 1) << "no gap " << f;
      }
    }
}

TEST_F(FlagSceneFrames, PaletteHasTheRampsAndWhiteTextFromTheFirstFrame) {
  platform::Palette expected = platform::DefaultVgaPalette();
  auto dac = [](int v) { return static_cast<uint8_t>(v % 64); };
  for (int i = 1; i <= 28; ++i) {
    expected[28 + i] = {dac(i + 40), dac(i + 40), 0};
    expected[i] = {dac(i / 4), dac(2 * i), dac(i + 40)};
  }
  expected[255] = {63, 63, 63};
  EXPECT_EQ(run_->dac, expected);
  EXPECT_EQ(run_->shots.front().dac, expected);
  // The wrapped values the flag never uses, and the flag's own end colours.
  EXPECT_EQ(run_->dac[24], (platform::Rgb6{6, 48, 0}));
  EXPECT_EQ(run_->dac[52], (platform::Rgb6{0, 0, 0}));
  EXPECT_EQ(run_->dac[2], (platform::Rgb6{0, 4, 42}));
  EXPECT_EQ(run_->dac[49], (platform::Rgb6{61, 61, 0}));
}

TEST_F(FlagSceneFrames, BackBufferGoesBackToTheHeap) {
  EXPECT_TRUE(run_->back_buffer_cleared);
  EXPECT_EQ(run_->heap_used, 0u);
}

// How the song decides the end: only a poll that reports position 12 ends the scene.
struct EndCase {
  const char* name;
  std::vector<ScriptedSong::Step> steps;
  Ticks earliest_end;  // song time at which position 12 is first reported
};

class FlagSceneEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(FlagSceneEnd, EndsAtTheFirstPollReportingPosition12) {
  const EndCase& c = GetParam();
  testing_pc::VirtualPc pc;
  pc.UseSong(ScriptedSong(c.steps));
  StartLikeTheInterlude();
  const Ticks song_start = pc.machine().Now();  // within a refresh of the song's start
  ::FlagScene();
  const Ticks ended = pc.machine().Now() - song_start;
  EXPECT_GE(ended, c.earliest_end - kTicksPerRefresh);
  EXPECT_LE(ended, c.earliest_end + 2 * kTicksPerRefresh);
  EXPECT_EQ(PlayerInfo->Position, 12);
  EXPECT_GE(PrevPhase, 1);
  EXPECT_EQ(LoopM, PrevPhase + 1);
  EXPECT_EQ(BackBuffer, nullptr);
  EXPECT_EQ(pc.machine().DosHeap().Used(), 0u);
  ::Shutdown();
}

constexpr Ticks kSecond = kTicksPerSecond;

INSTANTIATE_TEST_SUITE_P(
    Songs, FlagSceneEnd,
    ::testing::Values(
        EndCase{"AlreadyAt12", {{{12, 0}, kSecond}}, 0},
        EndCase{"Through10And11",
                {{{9, 0}, kSecond}, {{10, 0}, kSecond}, {{11, 5}, kSecond}, {{12, 0}, kSecond}},
                3 * kSecond},
        EndCase{"SkippedTo13ThenBackTo12",
                {{{9, 0}, kSecond}, {{13, 0}, kSecond}, {{12, 63}, kSecond}},
                2 * kSecond}),
    [](const ::testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

TEST(FlagSceneOneFrame, PositionTwelveAtTheFirstPollDrawsExactlyOneFrame) {
  testing_pc::VirtualPcOptions options;
  options.keep_pixels = true;
  testing_pc::VirtualPc pc(options);
  pc.UseSong(ScriptedSong().Hold({12, 0}, kSecond));
  StartLikeTheInterlude();
  pc.log().Clear();
  ::FlagScene();
  EXPECT_EQ(PrevPhase, 1);
  ASSERT_EQ(pc.log().shots().size(), 1u);
  // In the first frame the erase covers exactly the cells then drawn.
  EXPECT_TRUE(SameFrame(pc.log().shots()[0].pixels, ExpectedFrame(1)));
  const Frame screen(ScreenMemory(), ScreenMemory() + kScreenBytes);
  const std::vector<bool> cover = FlagCover(1);
  for (int i = 0; i < kScreenBytes; ++i)
    if (!cover[i] && !InWalkBand(i)) {
      ASSERT_EQ(screen[i], FlagTextPicture[i]) << i;
    }
  ::Shutdown();
}

}  // namespace
