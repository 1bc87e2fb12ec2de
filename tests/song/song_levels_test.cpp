// Levels of the whole song as two players render it: no clipping, no silent position, and
// loudness that follows the presentation, from a quiet intro to a loud climax.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "song_fixture.h"

namespace song_test {
namespace {

double Mean(const std::vector<double>& db, int first, int last) {
  return std::accumulate(db.begin() + first, db.begin() + last + 1, 0.0) / (last - first + 1);
}

class SongLevels : public ::testing::TestWithParam<Player> {
 protected:
  const Levels& levels() {
    static Levels measured[2];
    static bool done[2] = {false, false};
    const int i = GetParam() == Player::kXmp ? 0 : 1;
    if (!done[i]) {
      measured[i] = MeasureLevels(RenderingBy(GetParam()), kPositions);
      done[i] = true;
      std::printf("%s: peak %.2f dBFS; RMS by position (dBFS):\n", NameOf(GetParam()).c_str(),
                  measured[i].peak_db);
      for (int p = 0; p < kPositions; ++p) {
        std::printf("  %2d %6.2f\n", p, measured[i].position_rms_db[static_cast<std::size_t>(p)]);
      }
    }
    return measured[i];
  }
};

TEST_P(SongLevels, PeakStaysBelowFullScale) {
  EXPECT_LT(levels().peak_magnitude, 32767) << "a sample at full scale means clipping";
  EXPECT_LT(levels().peak_db, -0.3);
  EXPECT_GT(levels().peak_db, -6.0) << "a released module uses its range";
}

TEST_P(SongLevels, NoPositionIsSilent) {
  for (int p = 0; p < kPositions; ++p) {
    EXPECT_GT(levels().position_rms_db[static_cast<std::size_t>(p)], -40.0) << "position " << p;
  }
}

// Sections by position: intro 0-1, groove 2-3, break 4, tension 5, drive 6-8, theme 9-11,
// variation 12-13, build-up 14-15, lead-in 16, climax 17-25, outro 26.
TEST_P(SongLevels, LoudnessFollowsThePresentation) {
  const auto& db = levels().position_rms_db;
  const double intro = Mean(db, 0, 1), groove = Mean(db, 2, 3), pause = db[4];
  const double drive = Mean(db, 6, 8), theme = Mean(db, 9, 11), build = Mean(db, 14, 15);
  const double climax = Mean(db, 17, 25), outro = db[26];
  EXPECT_LT(intro, groove - 3.0) << "a quiet intro; the groove enters";
  EXPECT_LT(intro, climax - 8.0);
  EXPECT_LT(pause, drive - 2.0) << "the break stands back";
  EXPECT_LT(db[14], db[15]) << "the build-up builds";
  EXPECT_GT(climax, theme + 1.0);
  EXPECT_GT(climax, build);
  EXPECT_LT(outro, climax - 3.0);
  EXPECT_GT(climax, -18.0) << "loud like a released module";
  for (int p = 0; p < kPositions; ++p) {
    const bool in_climax = p >= 17 && p <= 25;
    if (!in_climax) {
      EXPECT_LT(db[static_cast<std::size_t>(p)], climax) << "position " << p;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothPlayers, SongLevels, ::testing::Values(Player::kXmp, Player::kOpenmpt),
                         [](const auto& p) { return NameOf(p.param); });

}  // namespace
}  // namespace song_test
