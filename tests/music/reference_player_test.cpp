// The song's course, (position, row) over time, against an independent player: libopenmpt must
// report the same pairs, each change within one tick (it applies a tempo change a tick later).
#include <gtest/gtest.h>

#include <algorithm>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>

#include "music/module_file.h"
#include "music/sample_sink.h"
#include "music/tick_sequencer.h"
#include "music/xmp_song.h"
#include "tests/music/song_fixtures.h"

namespace musictest {
namespace {

using music::SongPair;

constexpr int kRate = music::kMixRate;
constexpr int64_t kHorizon = 25 * kRate;  // a few times round every fixture
// libopenmpt is asked where it is after each block of this many frames.
constexpr int64_t kBlock = 16;

struct Change {
  int64_t frame;
  SongPair pair;
};

std::vector<Change> OurCourse(const modwriter::ModSong& song) {
  std::vector<uint8_t> file = song.Bytes();
  music::CheckModule(file);
  music::PrepareForPlayer(file);
  music::XmpSong xmp(file);
  xmp.Start(kRate);
  music::TickSequencer sequencer(xmp);
  // Where the song stands only: libopenmpt does not count the song's loops.
  auto place = [&sequencer](int64_t frame) {
    SongPair pair = sequencer.PairAt(frame);
    pair.loops = 0;
    return pair;
  };
  std::vector<Change> course{{0, place(0)}};
  for (int64_t frame = sequencer.NextTickAfter(0); frame < kHorizon;
       frame = sequencer.NextTickAfter(frame)) {
    const SongPair pair = place(frame);
    if (!(pair == course.back().pair)) course.push_back({frame, pair});
  }
  return course;
}

std::vector<Change> ReferenceCourse(const modwriter::ModSong& song) {
  std::vector<uint8_t> file = song.Bytes();
  // ProTracker never reads the restart byte, libopenmpt honours it: show it ProTracker's 0x7F
  // (none), so that both start over at position 0.
  file[music::kRestartOffset] = 0x7F;
  std::ostringstream log;
  openmpt::module module(file, log);
  module.set_repeat_count(-1);
  std::vector<int16_t> left(kBlock), right(kBlock);
  std::vector<Change> course;
  for (int64_t frame = 0; frame < kHorizon; frame += kBlock) {
    module.read(kRate, kBlock, left.data(), right.data());
    const SongPair pair{static_cast<uint16_t>(module.get_current_order()),
                        static_cast<uint16_t>(module.get_current_row())};
    if (course.empty() || !(pair == course.back().pair))
      course.push_back({course.empty() ? 0 : frame, pair});
  }
  return course;
}

// Frames of one tick at the slowest tempo the song sets (125 when it sets none).
int64_t SlowestTick(modwriter::ModSong song) {
  int slowest = 125;
  for (int pattern = 0; pattern < song.PatternCount(); ++pattern)
    for (int row = 0; row < 64; ++row)
      for (int channel = 0; channel < song.channels; ++channel) {
        const modwriter::Cell& cell = song.At(pattern, row, channel);
        if (cell.effect == modwriter::kSpeedOrTempo && cell.param >= 0x20)
          slowest = std::min<int>(slowest, cell.param);
      }
  return kRate * 5 / (2 * slowest);
}

// A song that sets only tempo 125 changes nothing.
bool SetsTempo(const modwriter::ModSong& song) {
  return SlowestTick(song) != kRate * 5 / (2 * 125);
}

class Course : public ::testing::TestWithParam<SongFixture> {};

TEST_P(Course, MatchesTheReferencePlayer) {
  const modwriter::ModSong& song = GetParam().song;
  const std::vector<Change> ours = OurCourse(song);
  const std::vector<Change> reference = ReferenceCourse(song);
  // Tempo changes put libopenmpt up to a tick off; otherwise only its block size.
  const int64_t tolerance = kBlock + (SetsTempo(song) ? SlowestTick(song) : 0);
  const size_t common = std::min(ours.size(), reference.size());
  ASSERT_GT(common, 20u);
  // The last change may lie beyond one player's horizon and not the other's.
  EXPECT_LE(std::max(ours.size(), reference.size()) - common, 1u);
  for (size_t i = 0; i + 1 < common; ++i) {
    ASSERT_EQ(ours[i].pair, reference[i].pair)
        << "change " << i << " at frame " << ours[i].frame << ": ours (" << ours[i].pair.position
        << ", " << ours[i].pair.row << "), reference (" << reference[i].pair.position << ", "
        << reference[i].pair.row << ")";
    EXPECT_NEAR(static_cast<double>(ours[i].frame), static_cast<double>(reference[i].frame),
                static_cast<double>(tolerance))
        << "change " << i << " to (" << ours[i].pair.position << ", " << ours[i].pair.row << ")";
  }
  // Both went round: the course returned to position 0, row 0.
  EXPECT_GE(std::count_if(ours.begin() + 1, ours.end(),
                          [](const Change& c) {
                            return c.pair == SongPair{0, 0};
                          }),
            1);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Course, ::testing::ValuesIn(CourseFixtures()),
                         [](const auto& test_info) { return TestName(test_info.param.name); });

}  // namespace
}  // namespace musictest
