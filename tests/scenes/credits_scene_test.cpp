// The opening credits as the display samples them: white from the first poll on a cue row to
// the end of the flash in which the song leaves it, each line lit only in its own stretch.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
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
using platform::Rgb6;
using platform::Ticks;

constexpr Ticks kRefresh = platform::kTicksPerRefresh;
constexpr Ticks kRow = ScriptedSong::kRowTicks;
constexpr Rgb6 kWhite{63, 63, 63};
constexpr Rgb6 kBlack{0, 0, 0};

// The cue rows and the colour each one lights (0: none; cues that put a line out light none).
const std::map<std::pair<int, int>, int> kLightsAfterFlash = {
    {{0, 0}, 0}, {{0, 16}, 0}, {{0, 28}, 1}, {{0, 32}, 0}, {{0, 48}, 2}, {{0, 60}, 0},
    {{1, 0}, 0}, {{1, 16}, 3}, {{1, 28}, 0}, {{1, 32}, 4}, {{1, 48}, 0},
};

// A flash begun at `start` is seen in exactly two refreshes: the two whose retraces begin after
// it (the second is sampled inside the wait that reaches its retrace, before the black writes).
// While the song stays on the cue row the next flash begins right after that sample, so the
// refreshes stay white without a gap.
struct WhiteStretch {
  int64_t first;  // the first and last refresh shown white
  int64_t last;
  int lit_after;
};

// Where a poll that ends a flash could see either row, or a flash's white writes could land on
// either side of a sample: the test keeps clear of both.
constexpr Ticks kUnclear = 3'000;

class CreditsTest : public ::testing::Test {
 protected:
  // Sets up, plays `rows` from the end of Setup, runs the scene; returns the moment it ended.
  Ticks Run(const std::vector<ScriptedSong::Step>& rows) {
    ClearGlobals();
    pc_.UseSong(ScriptedSong(rows));
    ::Setup();
    song_start_ = pc_.machine().Now();
    pc_.log().Clear();
    CreditsScene();
    return pc_.machine().Now();
  }

  // The stretches of white that the cue rows of `rows` give, from the rules above.
  std::vector<WhiteStretch> WhiteStretches(const std::vector<ScriptedSong::Step>& rows) {
    std::vector<WhiteStretch> stretches;
    Ticks t = song_start_;
    for (const ScriptedSong::Step& step : rows) {
      const Ticks begin = t;
      const Ticks end = t + step.duration;
      t = end;
      const auto cue = kLightsAfterFlash.find({step.pair.position, step.pair.row});
      if (cue == kLightsAfterFlash.end()) continue;
      const int64_t first = begin / kRefresh + 1;
      EXPECT_TRUE(begin % kRefresh == 0 || first * kRefresh - begin > kUnclear)
          << "pick another row length";
      int64_t last = first + 1;
      while (last * kRefresh < end) {
        EXPECT_GT(end - last * kRefresh, kUnclear) << "pick another row length";
        last += 2;
      }
      stretches.push_back({first, last, cue->second});
    }
    return stretches;
  }

  // Checks every sampled refresh up to `until` against the stretches.
  void ExpectRefreshes(const std::vector<WhiteStretch>& stretches, Ticks until) {
    const platform::Palette& standard = platform::DefaultVgaPalette();
    for (const testing_pc::Shot& shot : pc_.log().shots()) {
      if (shot.time >= until) break;
      SCOPED_TRACE("refresh " + std::to_string(shot.number) + " at position " +
                   std::to_string(shot.tags.position) + " row " + std::to_string(shot.tags.row));
      bool white = false;
      int lit = 0;
      for (const WhiteStretch& s : stretches) {
        if (shot.number >= s.first && shot.number <= s.last) white = true;
        if (shot.number > s.last) lit = s.lit_after;
      }
      for (int c = 0; c <= 4; ++c)
        EXPECT_EQ(shot.dac[c], white || (lit != 0 && c == lit) ? kWhite : kBlack) << "colour " << c;
      EXPECT_TRUE(std::equal(shot.dac.begin() + 5, shot.dac.end(), standard.begin() + 5));
    }
  }

  testing_pc::VirtualPc pc_;
  Ticks song_start_ = 0;
};

std::vector<ScriptedSong::Step> RowsOf(std::initializer_list<std::pair<SongPair, int>> runs,
                                       SongPair last) {
  std::vector<ScriptedSong::Step> steps;
  for (const auto& [first, count] : runs) {
    for (int r = 0; r < count; ++r)
      steps.push_back({{first.position, static_cast<uint16_t>(first.row + r)}, kRow});
  }
  steps.push_back({last, 100 * kRow});
  return steps;
}

Ticks FirstMomentOf(uint16_t position, const std::vector<ScriptedSong::Step>& rows, Ticks start) {
  for (const ScriptedSong::Step& step : rows) {
    if (step.pair.position == position) return start;
    start += step.duration;
  }
  return -1;
}

struct CreditsCase {
  const char* name;
  std::vector<ScriptedSong::Step> rows;  // the last one holds position 2
};

const CreditsCase kCreditsCases[] = {
    {"WholeFirstTwoPositions", RowsOf({{{0, 0}, 64}, {{1, 0}, 64}}, {2, 0})},
    // Rows 28 of position 0 and 16 of position 1 are never reported: those lines never light.
    {"CuesNeverReportedDoNotRun",
     RowsOf({{{0, 0}, 28}, {{0, 29}, 35}, {{1, 0}, 16}, {{1, 17}, 47}}, {2, 5})},
    {"NoCuesAtOtherPositions", RowsOf({{{3, 0}, 64}, {{4, 0}, 40}}, {2, 30})},
    // Row 16 of position 2 is no cue: the scene ends in that pass, without a flash.
    {"EndsInTheFirstPassOnPosition2", RowsOf({{{0, 0}, 16}}, {2, 16})},
    // Cue rows shorter than a flash: each flash is seen in exactly two refreshes, and the lit
    // line follows at once.
    {"CueRowsShorterThanAFlashFlashOnce",
     {{{0, 0}, 3 * kRefresh / 2},
      {{0, 1}, kRow},
      {{0, 16}, 3 * kRefresh / 10},
      {{0, 17}, kRow},
      {{0, 28}, 6 * kRefresh / 5},
      {{0, 29}, kRow},
      {{0, 32}, 3 * kRefresh / 5},
      {{0, 33}, kRow},
      {{2, 0}, 100 * kRow}}},
};

class CreditsCaseTest : public CreditsTest, public ::testing::WithParamInterface<CreditsCase> {};

TEST_P(CreditsCaseTest, WhiteAndLitLinesFollowTheCueRowsOnEverySampledRefresh) {
  const CreditsCase& c = GetParam();
  const Ticks end = Run(c.rows);
  const Ticks position2 = FirstMomentOf(2, c.rows, song_start_);
  ExpectRefreshes(WhiteStretches(c.rows), position2);
  EXPECT_EQ(PlayerInfo->Position, 2);
  EXPECT_GE(end, position2);
  EXPECT_LT(end - position2, 1'000) << "ends in the first pass that reports position 2";
  EXPECT_EQ(std::memcmp(ScreenMemory(), CreditsPicture, kScreenBytes), 0);
  for (int colour = 0; colour <= 4; ++colour)
    EXPECT_EQ(pc_.machine().Video().Dac()[colour], kBlack) << "colour " << colour;
}

INSTANTIATE_TEST_SUITE_P(Songs, CreditsCaseTest, ::testing::ValuesIn(kCreditsCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Each line is lit only within its stretch of rows, and through the rows of its stretch that
// follow the flashes of its cue row.
TEST_F(CreditsTest, EachLineIsLitForItsStretchOfRowsOnly) {
  struct Stretch {
    int colour, position, first, last;
  };
  const Stretch stretches[] = {{1, 0, 28, 31}, {2, 0, 48, 59}, {3, 1, 16, 27}, {4, 1, 32, 47}};
  const auto rows = RowsOf({{{0, 0}, 64}, {{1, 0}, 64}}, {2, 0});
  Run(rows);
  for (const testing_pc::Shot& shot : pc_.log().shots()) {
    if (shot.tags.position >= 2) break;
    const bool white = shot.dac[0] == kWhite;
    for (const Stretch& s : stretches) {
      const bool in_stretch =
          shot.tags.position == s.position && shot.tags.row >= s.first && shot.tags.row <= s.last;
      const bool after_cue_row = in_stretch && shot.tags.row > s.first;
      const bool lit = !white && shot.dac[s.colour] == kWhite;
      SCOPED_TRACE("refresh " + std::to_string(shot.number) + " colour " +
                   std::to_string(s.colour));
      EXPECT_TRUE(!lit || in_stretch) << "lit outside its stretch";
      EXPECT_TRUE(!after_cue_row || white || lit) << "dark within its stretch";
    }
  }
}

}  // namespace
