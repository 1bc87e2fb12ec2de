// The song as two independent players play it: the path through the positions that the
// presentation's scenes wait for, and the pace.
#include <gtest/gtest.h>
#include <xmp.h>

#include <libopenmpt/libopenmpt.hpp>
#include <numeric>
#include <string>

#include "song_fixture.h"

namespace song_test {
namespace {

class SongPath : public ::testing::TestWithParam<Player> {};

TEST_P(SongPath, PassesEveryPositionInOrder) {
  std::vector<int> expected(kPositions);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(PositionsVisited(RenderingBy(GetParam())), expected);
}

TEST_P(SongPath, PlaysEveryRowOfEachPositionUpToTheLastWatched) {
  const Rendering& r = RenderingBy(GetParam());
  for (int position = 0; position < kPositions; ++position) {
    const int last = position == kPositions - 1 ? kLastRowWatched : 63;
    const std::vector<int> rows = RowsPlayed(r, position);
    for (int row = 0; row <= last; ++row) {
      EXPECT_TRUE(std::binary_search(rows.begin(), rows.end(), row))
          << "position " << position << " row " << row;
    }
  }
}

TEST_P(SongPath, StartsAtSpeedSixAndTempo125) {
  const Rendering& r = RenderingBy(GetParam());
  EXPECT_EQ(r.first_speed, 6);
  EXPECT_EQ(r.first_tempo, 125);
  ASSERT_FALSE(r.stamps.empty());
  EXPECT_EQ(r.stamps.front().position, 0);
  EXPECT_EQ(r.stamps.front().row, 0);
}

// A row lasts 6 ticks of 20 ms: 120 ms, so a 64-row position 7.68 s, everywhere in the song.
TEST_P(SongPath, KeepsTheSamePaceThroughout) {
  const Rendering& r = RenderingBy(GetParam());
  std::vector<std::size_t> entered(kPositions + 1, 0);
  for (const Stamp& s : r.stamps) {
    if (s.position <= kPositions && entered[s.position] == 0 && s.position > 0) {
      entered[s.position] = s.first_frame;
    }
  }
  constexpr double kFramesPerPosition = 64 * 0.12 * kRate;
  for (int position = 1; position < kPositions; ++position) {
    EXPECT_NEAR(static_cast<double>(entered[position]), position * kFramesPerPosition, 0.01 * kRate)
        << "position " << position;
  }
}

INSTANTIATE_TEST_SUITE_P(BothPlayers, SongPath, ::testing::Values(Player::kXmp, Player::kOpenmpt),
                         [](const auto& p) { return NameOf(p.param); });

TEST(SongLoaders, LibxmpTakesItForAFourChannelProTrackerModule) {
  xmp_context ctx = xmp_create_context();
  std::vector<std::uint8_t> copy = BuiltSong();
  ASSERT_EQ(xmp_load_module_from_memory(ctx, copy.data(), static_cast<long>(copy.size())), 0);
  xmp_module_info info;
  xmp_get_module_info(ctx, &info);
  EXPECT_EQ(info.mod->chn, 4);
  EXPECT_EQ(info.mod->ins, 31);
  EXPECT_GE(info.mod->len, kPositions);
  EXPECT_NE(std::string(info.mod->type).find("M.K."), std::string::npos) << info.mod->type;
  EXPECT_EQ(std::string(info.mod->type).find("Noisetracker"), std::string::npos) << info.mod->type;
  xmp_release_module(ctx);
  xmp_free_context(ctx);
}

TEST(SongLoaders, LibopenmptTakesItForAFourChannelProTrackerModule) {
  openmpt::module mod(BuiltSong());
  EXPECT_EQ(mod.get_metadata("type"), "mod");
  EXPECT_NE(mod.get_metadata("type_long").find("ProTracker"), std::string::npos)
      << mod.get_metadata("type_long");
  EXPECT_EQ(mod.get_num_channels(), 4);
  EXPECT_EQ(mod.get_num_samples(), 31);
  EXPECT_GE(mod.get_num_orders(), kPositions);
}

}  // namespace
}  // namespace song_test
