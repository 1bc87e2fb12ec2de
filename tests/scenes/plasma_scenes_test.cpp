// The three plasmas: their frames against the formulas that make them, their palettes, how they
// end and what they hand on.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "core/driver.h"
#include "core/globals.h"
#include "core/screen.h"
#include "core/tables.h"
#include "music/midas.h"
#include "scenes/scenes.h"
#include "tests/harness/virtual_pc.h"

namespace {

using music::ScriptedSong;
using music::SongPair;
using platform::kTicksPerRefresh;
using platform::kTicksPerSecond;

// The wave tables worked out afresh: nearest integer, halves away from zero. Row indices of 0
// and below read 156; column indices outside -254..255 wrap over the joined 510 entries.
class ExpectedWaves {
 public:
  ExpectedWaves(int row_mul, double row_amp, int col_mul, double col_amp) {
    for (int i = 1; i <= 255; ++i) {
      store_[i] = Rounded(row_amp * std::sin(row_mul * i / 255.0));
      store_[255 + i] = Rounded(col_amp * std::cos(col_mul * i / 255.0));
    }
  }
  int Row(int i) const { return i <= 0 ? 156 : store_[i]; }
  int Col(int c) const { return store_[((255 + c - 1) % 510 + 510) % 510 + 1]; }

 private:
  static int Rounded(double v) {
    return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
  }
  std::array<int, 511> store_{};
};

const ExpectedWaves kSetupWaves(17, 20, 14, 38);
const ExpectedWaves kSecondWaves(27, 13, 9, 14);
const ExpectedWaves kThirdWaves(27, 52, 14, 33);

constexpr int kLastRow = 98;  // the second plasma's last grid row

// The colour of pixel (x, y) in a frame: a dot's colour, or 0 where nothing is drawn.
using FrameFormula = std::function<uint8_t(int x, int y)>;

// Compares every pixel of a frame; reports the first few that differ.
void ExpectFrame(const uint8_t* pixels, const FrameFormula& expected, const char* what) {
  int wrong = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int want = expected(x, y), got = pixels[320 * y + x];
      if (want != got && ++wrong <= 5) {
        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << got << ", not "
                      << want;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << what;
}

// Frame n of the first plasma; the phase runs 1..254 across dots and frames.
uint8_t FirstPlasma(int n, int x, int y) {
  if (x % 2 || y % 2 || x == 318) return 0;
  const int j = x / 2, k = y / 2;
  const int phase = 1 + (159 * (100 * n + k) + j) % 254;
  return static_cast<uint8_t>(kSetupWaves.Col(j) + kSetupWaves.Row(k) + phase);
}

// A frame of the second plasma drawn with the column shift `prev_phase`.
uint8_t SecondPlasma(int16_t prev_phase, int x, int y) {
  if (x % 2 || y % 2 || x == 0 || y == 0 || y > 2 * kLastRow) return 0;
  const int j = x / 2, k = y / 2;
  const int u = kSecondWaves.Col(j - k);
  const int v = kSecondWaves.Row(u + k);
  const int w = kSecondWaves.Col(static_cast<int16_t>(j - prev_phase));
  return static_cast<uint8_t>(v + w);
}

// The dots of a frame of the third plasma whose first dot has counter d0.
uint8_t ThirdPlasmaDot(uint16_t d0, int j, int k) {
  const uint16_t d = static_cast<uint16_t>(d0 + 159 * k + j);
  const int square = static_cast<int16_t>(static_cast<uint16_t>(d * d));
  return static_cast<uint8_t>(kThirdWaves.Col(j) + kThirdWaves.Row(k) + square);
}

std::unique_ptr<testing_pc::VirtualPc> StartedPc(ScriptedSong song, bool keep_pixels) {
  testing_pc::VirtualPcOptions options;
  options.keep_pixels = keep_pixels;
  auto pc = std::make_unique<testing_pc::VirtualPc>(options);
  pc->UseSong(std::move(song));
  ClearGlobals();
  ::Setup();
  return pc;
}

// The song at `before` for `refreshes`, then at `end` for good.
ScriptedSong EndsAfter(uint16_t before, double refreshes, uint16_t end) {
  ScriptedSong song;
  song.Hold({before, 0}, static_cast<platform::Ticks>(refreshes * kTicksPerRefresh));
  song.Hold({end, 0}, 10 * kTicksPerSecond);
  return song;
}

// The first refresh that shows anything but colour 0: the first frame drawn on a black screen.
size_t FirstNonBlackShot(const std::vector<testing_pc::Shot>& shots) {
  for (size_t s = 0; s < shots.size(); ++s) {
    for (uint8_t p : shots[s].pixels) {
      if (p != 0) return s;
    }
  }
  return shots.size();
}

void ExpectPalette(const platform::Palette& dac, platform::Rgb6 (*entry)(int)) {
  EXPECT_EQ(dac[0], (platform::Rgb6{0, 0, 0})) << "colour 0 stays black";
  for (int i = 1; i <= 255; ++i) EXPECT_EQ(dac[i], entry(i)) << "entry " << i;
}

// A DAC entry from the values a scene writes: each keeps its low 6 bits.
platform::Rgb6 Dac(int red, int green, int blue) {
  return {static_cast<uint8_t>(red % 64), static_cast<uint8_t>(green % 64),
          static_cast<uint8_t>(blue % 64)};
}

TEST(PlasmaScene1, ConsecutiveFramesFollowThePhaseFormula) {
  auto pc = StartedPc(EndsAfter(3, 4, 4), true);
  PlasmaScene1();
  const auto& shots = pc->log().shots();
  const size_t first = FirstNonBlackShot(shots);
  const int frames = static_cast<int>(shots.size() - first);
  ASSERT_GE(frames, 3) << "one frame per refresh while the song stays at position 3";
  for (int n = 0; n < frames; ++n) {
    ExpectFrame(
        shots[first + n].pixels.data(), [n](int x, int y) { return FirstPlasma(n, x, y); },
        "frame");
  }
  EXPECT_EQ(LoopM, 1 + 15900 * frames % 254) << "the phase runs on across frames";
  EXPECT_EQ(LoopK, 99);
  ExpectPalette(pc->machine().Video().Dac(), [](int i) { return Dac(8 * i, 2 * i, 8 * i); });
}

TEST(PlasmaScene1, WorkedDotsOfTheFirstFrame) {
  auto pc = StartedPc(EndsAfter(4, 0, 4), false);
  PlasmaScene1();
  const uint8_t* screen = ScreenMemory();
  // Column 0 adds RowWave[255] = -19, row 0 the fixed 156; the phase of dot (0, 0) is 1.
  EXPECT_EQ(screen[0], static_cast<uint8_t>(-19 + 156 + 1));
  // Dot (1, 1): ColWave[1] = 38, RowWave[1] = 1, phase 1 + 159 + 1.
  EXPECT_EQ(screen[640 + 2], 38 + 1 + 161);
}

// Frames of the second plasma with a column shift that starts inside the joined tables, at the
// edge (j = 159 reads -254 at 413), outside, and where PrevPhase wraps past 32,767.
class SecondPlasmaFrames : public ::testing::TestWithParam<int16_t> {};

TEST_P(SecondPlasmaFrames, FollowTheFormula) {
  const int16_t start = GetParam();
  auto pc = StartedPc(EndsAfter(13, 5, 14), true);
  PrevPhase = start;
  PlasmaScene2();
  const auto& shots = pc->log().shots();
  const size_t first = FirstNonBlackShot(shots);
  const int frames = static_cast<int>(shots.size() - first);
  ASSERT_GE(frames, 2);
  EXPECT_EQ(PrevPhase, static_cast<int16_t>(start + 10 * frames));
  for (int n = 0; n < frames; ++n) {
    const auto shift = static_cast<int16_t>(start + 10 * n);
    ExpectFrame(
        shots[first + n].pixels.data(), [shift](int x, int y) { return SecondPlasma(shift, x, y); },
        "frame");
  }
}

INSTANTIATE_TEST_SUITE_P(PlasmaScene2, SecondPlasmaFrames,
                         ::testing::Values(int16_t{1}, int16_t{413}, int16_t{5000},
                                           int16_t{32750}));

TEST(PlasmaScene2, WorkedDotsOfTheFirstFrame) {
  auto pc = StartedPc(EndsAfter(14, 0, 14), false);
  PrevPhase = 1;
  PlasmaScene2();
  const uint8_t* screen = ScreenMemory();
  EXPECT_EQ(screen[640 * 1 + 2 * 1], 25);
  EXPECT_EQ(screen[640 * 1 + 2 * 2], 27);
  EXPECT_EQ(screen[640 * 98 + 2 * 159], 10);
  ExpectFrame(
      screen, [](int x, int y) { return SecondPlasma(1, x, y); }, "the only frame");
  EXPECT_EQ(PrevPhase, 11);
  ExpectPalette(pc->machine().Video().Dac(), [](int i) { return Dac(i, 8 * i, 32 * i); });
}

// The expected frames rest on the fixed row value for these dots; make sure they are the ones
// that reach below the table.
TEST(PlasmaScene2, DotsBelowTheRowTableLieInTheTopFourteenRows) {
  int below = 0, lowest_row = 0;
  for (int k = 1; k <= kLastRow; ++k) {
    for (int j = 1; j <= 159; ++j) {
      if (kSecondWaves.Col(j - k) + k <= 0) {
        ++below;
        lowest_row = k;
      }
    }
  }
  EXPECT_EQ(below, 798);
  EXPECT_LE(lowest_row, 14);
}

TEST(PlasmaScene3, DrawsOverTheSecondPlasmasLastFrame) {
  // Position 14 outlasts the second plasma's flash (two refreshes) and its one frame, so that
  // scene sees it and ends, and the third draws a frame or two before position 16.
  ScriptedSong song;
  song.Hold({14, 0}, static_cast<platform::Ticks>(4.5 * kTicksPerRefresh));
  song.Hold({16, 0}, 10 * kTicksPerSecond);
  auto pc = StartedPc(song, true);
  PrevPhase = 1;
  PlasmaScene2();
  const std::vector<uint8_t> second(ScreenMemory(), ScreenMemory() + kScreenBytes);
  PlasmaScene3();

  // The dot counter starts at 1 and steps 15,900 a frame.
  const auto drawn = static_cast<uint16_t>(LoopM - 1);
  ASSERT_EQ(drawn % 15900, 0);
  const int frames = drawn / 15900;
  ASSERT_GE(frames, 1);
  ASSERT_LE(frames, 4) << "the counter tells frames apart only up to four";
  const auto& shots = pc->log().shots();
  for (int n = 0; n < frames; ++n) {
    const auto d0 = static_cast<uint16_t>(1 + 15900 * n);
    ExpectFrame(
        shots[shots.size() - frames + n].pixels.data(),
        [&second, d0](int x, int y) -> uint8_t {
          if (x % 2 || y % 2) return 0;
          if (x == 318) return second[320 * y + x];
          return ThirdPlasmaDot(d0, x / 2, y / 2);
        },
        "frame");
  }
  // Dot (1, 1) of the first frame: d = 161, low byte of d * d 65, ColWave[1] 33, RowWave[1] 5.
  EXPECT_EQ(shots[shots.size() - frames].pixels[640 + 2], 103);
  // Column 0 uses RowWave[255] = 50, row 0 the fixed 156.
  EXPECT_EQ(shots[shots.size() - frames].pixels[0], static_cast<uint8_t>(50 + 156 + 1));
  ExpectPalette(pc->machine().Video().Dac(), [](int i) { return Dac(i, i, 20); });
}

// How each plasma ends: after the frame in which the poll first reports its end position.
struct EndCase {
  const char* name;
  void (*scene)();
  uint16_t end;
  int16_t* counter;  // a counter that tells how many frames were drawn
  int16_t after_one_frame;
};

const EndCase kEndCases[] = {
    {"PlasmaScene1", PlasmaScene1, 4, &LoopM, 1 + 15900 % 254},
    {"PlasmaScene2", PlasmaScene2, 14, &PrevPhase, 1 + 10},
    {"PlasmaScene3", PlasmaScene3, 16, &LoopM, 1 + 15900},
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

class PlasmaEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(PlasmaEnd, DrawsOneFrameWhenTheSongIsAlreadyThere) {
  const EndCase& c = GetParam();
  auto pc = StartedPc(EndsAfter(c.end, 0, c.end), false);
  PrevPhase = 1;
  c.scene();
  EXPECT_EQ(*c.counter, c.after_one_frame);
  EXPECT_EQ(PlayerInfo->Position, c.end);
}

TEST_P(PlasmaEnd, EndsOnlyOnItsOwnPosition) {
  const EndCase& c = GetParam();
  ScriptedSong song;
  song.Hold({static_cast<uint16_t>(c.end - 1), 0}, kTicksPerRefresh);
  song.Hold({static_cast<uint16_t>(c.end + 1), 0}, 3 * kTicksPerRefresh);
  song.Hold({static_cast<uint16_t>(c.end + 2), 63}, kTicksPerRefresh);
  song.Hold({c.end, 0}, 10 * kTicksPerSecond);
  auto pc = StartedPc(song, false);
  PrevPhase = 1;
  c.scene();
  EXPECT_EQ(music::PairAt(pc->machine().Now()).position, c.end)
      << "the positions past the end did not end it";
  EXPECT_GE(pc->machine().Now(), 5 * kTicksPerRefresh);
}

INSTANTIATE_TEST_SUITE_P(Plasmas, PlasmaEnd, ::testing::ValuesIn(kEndCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The three plasmas in turn, as the driver runs them, with the flag scene's frame count between.
TEST(Plasmas, HandOnTheCountersAndTables) {
  ScriptedSong song;
  song.Hold({4, 0}, kTicksPerRefresh);
  song.Hold({14, 0}, static_cast<platform::Ticks>(4.5 * kTicksPerRefresh));  // a flash, then frames
  song.Hold({16, 0}, 10 * kTicksPerSecond);
  auto pc = StartedPc(song, false);

  PlasmaScene1();
  EXPECT_EQ(LoopK, 99) << "the interlude's remembered row";
  EXPECT_EQ(RowWave(1), 1) << "Setup's tables are only read";
  EXPECT_EQ(ColWave(0), -19);

  constexpr int16_t kFlagFrames = 37;
  PrevPhase = kFlagFrames;
  PlasmaScene2();
  const int shifted = PrevPhase - kFlagFrames;
  EXPECT_GT(shifted, 0);
  EXPECT_EQ(shifted % 10, 0) << "ten a frame, from the flag scene's count";
  ExpectFrame(
      ScreenMemory(),
      [last = static_cast<int16_t>(PrevPhase - 10)](int x, int y) {
        return SecondPlasma(last, x, y);
      },
      "the second plasma's last frame");
  for (int16_t i = 1; i <= 255; ++i) {
    EXPECT_EQ(RowWave(i), kSecondWaves.Row(i)) << i;
    EXPECT_EQ(ColWave(i), kSecondWaves.Col(i)) << i;
  }
  EXPECT_EQ(ColWave(0), 12);

  PlasmaScene3();
  for (int16_t i = 1; i <= 255; ++i) {
    EXPECT_EQ(RowWave(i), kThirdWaves.Row(i)) << i;
    EXPECT_EQ(ColWave(i), kThirdWaves.Col(i)) << i;
  }
  EXPECT_EQ(ColWave(0), 50) << "and so to the end of the program";
  ::Shutdown();
}

}  // namespace
