// Holding the song, as a paused viewer does: it fades out within a few milliseconds, the output
// plays silence while the song waits, and it fades back in exactly where it stopped; the pair
// of every frame of the output's stream stays what was heard then.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "music/module_file.h"
#include "music/song_source.h"
#include "music/tick_sequencer.h"
#include "music/xmp_song.h"
#include "tests/music/song_fixtures.h"

namespace musictest {
namespace {

using music::kHoldFadeFrames;

constexpr int64_t kLead = 3000;     // stream frames of silence before the song starts
constexpr int64_t kBefore = 20000;  // song frames played before the hold
constexpr int64_t kHeld = 30000;    // stream frames the hold lasts
constexpr int64_t kAfter = 20000;

// A loaded song and a sequencer over it.
struct Player {
  explicit Player(const modwriter::ModSong& song) : file(song.Bytes()) {
    music::PrepareForPlayer(file);
    xmp = std::make_unique<music::XmpSong>(file);
    xmp->Start(music::kMixRate);
    sequencer = std::make_unique<music::TickSequencer>(*xmp);
  }
  std::vector<int16_t> Read(int64_t frames) {
    std::vector<int16_t> out(2 * static_cast<size_t>(frames));
    sequencer->Read(out.data(), static_cast<size_t>(frames));
    return out;
  }
  std::vector<uint8_t> file;
  std::unique_ptr<music::XmpSong> xmp;
  std::unique_ptr<music::TickSequencer> sequencer;
};

std::vector<int16_t> Fill(music::SongSource& source, int64_t frames) {
  std::vector<int16_t> out(2 * static_cast<size_t>(frames));
  // Odd block sizes, so that the fades straddle blocks as they do in a real output.
  for (int64_t done = 0; done < frames;) {
    const int64_t n = std::min<int64_t>(frames - done, 333);
    source.Fill(out.data() + 2 * done, static_cast<size_t>(n));
    done += n;
  }
  return out;
}

class SongHold : public ::testing::Test {
 protected:
  SongHold() : held_(CourseFixtures()[0].song), reference_(CourseFixtures()[0].song) {
    Fill(source_, kLead);
    source_.Play(held_.sequencer.get());
    before_ = Fill(source_, kBefore);
    source_.Hold(true);
    during_ = Fill(source_, kHeld);
    source_.Hold(false);
    after_ = Fill(source_, kAfter);
  }

  music::SongSource source_;
  Player held_, reference_;
  std::vector<int16_t> before_, during_, after_;
};

TEST_F(SongHold, FadesOutPlaysSilenceAndFadesBackInWhereTheSongStopped) {
  const std::vector<int16_t> song = reference_.Read(kBefore + kHoldFadeFrames + kAfter);
  EXPECT_TRUE(std::equal(before_.begin(), before_.end(), song.begin()));
  // The fade out: the song's own frames, scaled down to nothing.
  for (int64_t i = 0; i < 2 * kHoldFadeFrames; ++i) {
    const int gain = kHoldFadeFrames - 1 - static_cast<int>(i / 2);
    EXPECT_EQ(during_[i], song[2 * kBefore + i] * gain / kHoldFadeFrames) << "frame " << i / 2;
  }
  for (int64_t i = 2 * kHoldFadeFrames; i < 2 * kHeld; ++i) ASSERT_EQ(during_[i], 0) << i / 2;
  // The fade in, then the song exactly where the fade out left it.
  const int64_t resumed = 2 * (kBefore + kHoldFadeFrames);
  for (int64_t i = 0; i < 2 * kAfter; ++i) {
    const int gain = std::min<int>(kHoldFadeFrames, 1 + static_cast<int>(i / 2));
    ASSERT_EQ(after_[i], song[resumed + i] * gain / kHoldFadeFrames) << "frame " << i / 2;
  }
}

TEST_F(SongHold, EveryStreamFrameKeepsThePairItCarried) {
  const int64_t song_start = kLead;
  const int64_t held_from = kLead + kBefore + kHoldFadeFrames;  // first silent stream frame
  const int64_t held_until = kLead + kBefore + kHeld;           // first frame of the fade in
  const int64_t silence = held_until - held_from;
  struct Case {
    int64_t stream_frame;
    int64_t song_frame;
  };
  for (const Case c : {Case{song_start + 100, 100}, Case{held_from - 1, held_from - 1 - song_start},
                       Case{held_from + 5000, held_from - song_start},
                       Case{held_until - 1, held_from - song_start},
                       Case{held_until + 15000, held_until + 15000 - song_start - silence}}) {
    EXPECT_EQ(source_.PairAtStreamFrame(c.stream_frame), reference_.sequencer->PairAt(c.song_frame))
        << "stream frame " << c.stream_frame;
  }
  // The next tick after a frame heard during the hold comes after the hold, shifted by it.
  const int64_t next = source_.NextTickAfterStreamFrame(held_from + 5000);
  EXPECT_EQ(next - song_start - silence,
            reference_.sequencer->NextTickAfter(held_from - song_start));
  EXPECT_GE(next, held_until);
}

TEST(SongHoldWhileSilent, HoldingBeforeTheSongStartsChangesNothing) {
  music::SongSource source;
  source.Hold(true);
  source.Hold(false);
  Player player(CourseFixtures()[0].song), reference(CourseFixtures()[0].song);
  source.Play(player.sequencer.get());
  EXPECT_EQ(Fill(source, 5000), reference.Read(5000));
}

// The viewer's loudness (mute, volume keys): the same song frames, scaled after a few
// milliseconds' fade, and the pairs the program is told unchanged.
TEST(SongLoudness, ScalesTheSameFramesWithoutMovingTheSong) {
  music::SongSource source;
  Player player(CourseFixtures()[0].song), reference(CourseFixtures()[0].song);
  source.Play(player.sequencer.get());
  const std::vector<int16_t> full = Fill(source, 4000);
  source.SetLoudness(0);  // muted
  const std::vector<int16_t> muted = Fill(source, 4000);
  source.SetLoudness(50);
  const std::vector<int16_t> half = Fill(source, 4000);
  const std::vector<int16_t> song = reference.Read(12000);
  EXPECT_TRUE(std::equal(full.begin(), full.end(), song.begin()));
  for (size_t i = 2 * kHoldFadeFrames; i < muted.size(); ++i) ASSERT_EQ(muted[i], 0) << i / 2;
  for (size_t i = 2 * kHoldFadeFrames; i < half.size(); ++i)
    ASSERT_EQ(half[i], song[2 * 8000 + i] / 2) << i / 2;
  EXPECT_EQ(source.PairAtStreamFrame(11000), reference.sequencer->PairAt(11000))
      << "the song's timing is the same at any loudness";
}

// An output that applies the loudness itself gets the frames as mixed, and is told the
// loudness asked for; given back, the source scales them again.
TEST(SongLoudness, LeftToTheOutputTheFramesComeAsMixed) {
  music::SongSource source;
  Player player(CourseFixtures()[0].song), reference(CourseFixtures()[0].song);
  source.Play(player.sequencer.get());
  source.LeaveLoudnessToOutput(true);
  source.SetLoudness(30);
  const std::vector<int16_t> mixed = Fill(source, 4000);
  EXPECT_EQ(source.Loudness(), 30);
  source.LeaveLoudnessToOutput(false);
  const std::vector<int16_t> scaled = Fill(source, 4000);
  const std::vector<int16_t> song = reference.Read(8000);
  EXPECT_TRUE(std::equal(mixed.begin(), mixed.end(), song.begin()));
  const size_t late = scaled.size() - 2;
  EXPECT_EQ(scaled[late], song[8000 + late] * 30 / 100) << "scaled once given back";
}

}  // namespace
}  // namespace musictest
