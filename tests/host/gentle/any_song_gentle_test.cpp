// The presentation's flashes follow its song's rows, so the gentle stage must hold for any song:
// songs of a row every 20, 40 or 60 ms, a song that changes speed as it goes, one that stays
// 20 s at the product pattern, and one whose patterns break off early (the pattern melting after
// four rows, the strobe's positions two rows long). Shown through the stage, no second fails by
// either reading.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "scenes/scenes.h"
#include "tests/host/gentle/side_by_side.h"
#include "tests/support/mod_writer.h"

namespace {

// The speed (ticks a row at 50 ticks a second) of each of the presentation's positions.
using Speeds = std::function<int(int position)>;

// The row after which each position breaks to the next, or -1 to play all 64.
using Breaks = std::function<int(int position)>;

struct Case {
  std::string name;
  Speeds speed;
  Breaks break_after = [](int) { return -1; };
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// A pattern for each position, a note on every row, its speed set on its first row.
std::vector<uint8_t> Song(const Case& c) {
  modwriter::ModSong song;
  for (int position = 0; position <= kLastPosition; ++position) {
    song.orders.push_back(static_cast<uint8_t>(position));
    modwriter::Cell& first = song.At(position, 0, 1);
    first.effect = modwriter::kSpeedOrTempo;
    first.param = static_cast<uint8_t>(c.speed(position));
    if (const int row = c.break_after(position); row >= 0) {
      song.At(position, row, 2).effect = modwriter::kPatternBreak;  // to row 0 of the next
    }
  }
  song.FillWithNotes();
  return song.Bytes();
}

const Case kCases[] = {
    {"ARowEvery20ms", [](int) { return 1; }},
    {"ARowEvery40ms", [](int) { return 2; }},
    {"ARowEvery60ms", [](int) { return 3; }},
    {"SpeedChangingEveryPosition", [](int position) { return 1 + position % 4; }},
    // 64 rows of 16 ticks: 20.5 s of the product pattern; the rest as fast as it goes.
    {"TwentySecondsAtThePattern",
     [](int position) { return position == kPlasma3EndPosition ? 16 : 1; }},
    {"PatternAndStrobeBrokenOff", [](int) { return 2; },
     [](int position) {
       if (position == kPlasma3EndPosition) return 3;
       return position > kPlasma3EndPosition && position <= kPlasma3EndPosition + 4 ? 1 : -1;
     }},
};

class GentleAnySong : public testing::TestWithParam<Case> {};

TEST_P(GentleAnySong, NoSecondFails) {
  modwriter::TempDir dir;
  const std::string path = dir.Write("song.mod", Song(GetParam()));
  gentle_test::SideBySide both;
  ASSERT_TRUE(gentle_test::PlaySideBySide(path, both));
  const gentle::FailingCount given = gentle::CountFailing(both.given.Scenes());
  EXPECT_GT(given.either, 0u) << "the song makes flashes the stage has to calm";
  const gentle::FailingCount shown = gentle::CountFailing(both.shown.Scenes());
  EXPECT_EQ(shown.patches, 0u) << gentle::Describe(both.shown.Scenes());
  EXPECT_EQ(shown.pixels, 0u) << gentle::Describe(both.shown.Scenes());
  const std::vector<bool> failing = both.given.InFailingSeconds();
  for (size_t k = 0; k < both.seen.size(); ++k) {
    ASSERT_TRUE(failing[k] || !both.seen[k].calmed)
        << both.seen[k].scene << " refresh " << k << ": outside the failing seconds, as it was";
  }
  std::printf(
      "%s: seconds that fail as given %zu (over patches %zu, pixel by pixel %zu), "
      "as shown %zu\n",
      GetParam().name.c_str(), given.either, given.patches, given.pixels, shown.either);
}

INSTANTIATE_TEST_SUITE_P(Songs, GentleAnySong, testing::ValuesIn(kCases),
                         [](const auto& tested) { return tested.param.name; });

}  // namespace
