// The length the progress line counts down from, known before the run: the song's first pass up
// to the first refresh at which the last scene ends, for a scripted song or a module file found
// as the kit finds it, and what a range or a time limit makes of it.
#include "host/record/expected_recording.h"

#include "tests/host/record/record_fixture.h"

namespace {

using namespace record_test;

TEST(PresentationLength, ScriptedSongEndsAtRow61OfPosition26) {
  const std::optional<host::SongPass> pass = host::WalkFirstPass(ScriptKit());
  ASSERT_TRUE(pass);
  EXPECT_EQ(pass->presentation_end, ScriptPositionStart(26) + 61 * kScriptRowTicks);
  EXPECT_EQ(pass->started_over, std::nullopt);
  ASSERT_EQ(pass->entries.size(), 27u);
  EXPECT_EQ(pass->entries[12].position, 12);
  EXPECT_EQ(pass->entries[12].time, ScriptPositionStart(12));
}

TEST(PresentationLength, NoEndForASongThatNeverGetsThereNoPassForOneThatCannotBeRead) {
  music::KitOptions short_script;
  auto song = std::make_shared<music::ScriptedSong>();
  song->Rows(0, 0, 63);
  short_script.script = song;
  const std::optional<host::SongPass> pass = host::WalkFirstPass(short_script);
  ASSERT_TRUE(pass);
  EXPECT_EQ(pass->presentation_end, std::nullopt);
  EXPECT_EQ(host::PresentationLength(short_script), std::nullopt) << "no end known";

  modwriter::TempDir dir;
  music::KitOptions bad_file;
  bad_file.song_path = dir.Write("bad.mod", {1, 2, 3});
  EXPECT_EQ(host::WalkFirstPass(bad_file), std::nullopt);
}

TEST(PresentationLength, ModuleFileOnTheSearchPathEndsAtRow61OfPosition26) {
  // ShortModBytes: one 882-frame tick a row, 64 rows a position; the walk mixes at a lower rate,
  // which can cut a tick short by a quarter of a millisecond at most.
  modwriter::TempDir dir;
  std::filesystem::create_directory(dir.Path() / "data");
  dir.Write("data/vilkuset.mod", ShortModBytes());
  music::KitOptions kit;
  kit.song_search_path = {(dir.Path() / "data").string()};
  const std::optional<host::SongPass> pass = host::WalkFirstPass(kit);
  ASSERT_TRUE(pass);
  ASSERT_TRUE(pass->presentation_end);
  const int64_t frames = (26 * 64 + 61) * 882;
  const platform::Ticks expected = platform::TimeOfSample(frames, music::kMixRate);
  EXPECT_NEAR(platform::ToSeconds(*pass->presentation_end), platform::ToSeconds(expected),
              (26 * 64 + 61) * 0.00025);
}

// The viewer's total: the presentation's end, or for a song that starts over first its first
// pass, after which it plays on for ever.
TEST(PresentationLength, OfASongThatLoopsIsItsFirstPassAndOnForEver) {
  const std::optional<host::ShowLength> whole = host::PresentationLength(ScriptKit());
  ASSERT_TRUE(whole);
  EXPECT_FALSE(whole->loops);
  EXPECT_EQ(whole->pass, host::WalkFirstPass(ScriptKit())->presentation_end);

  modwriter::TempDir dir;
  modwriter::ModSong song;
  song.orders = {0, 0, 0};
  music::KitOptions kit;
  kit.song_path = dir.Write("short.mod", song.FillWithNotes().Bytes());
  const std::optional<host::ShowLength> looping = host::PresentationLength(kit);
  ASSERT_TRUE(looping);
  EXPECT_TRUE(looping->loops);
  EXPECT_EQ(looping->pass, host::WalkFirstPass(kit)->started_over);
}

TEST(PresentationLength, ExpectedRecordingOfARangeOrALimit) {
  // Positions 0..5, ten ticks each.
  host::SongPass pass;
  for (int p = 0; p <= 5; ++p) pass.entries.push_back({p * 10, p});
  host::SongPass ends = pass;
  ends.presentation_end = 55;
  host::SongPass starts_over = pass;
  starts_over.started_over = 60;
  starts_over.presentation_end = 70;  // a later pass never counts
  struct Case {
    const char* what;
    const host::SongPass& pass;
    host::PositionRange range;
    std::optional<platform::Ticks> limit;
    std::optional<host::ExpectedRecording> expected;
  };
  const Case cases[] = {
      {"whole presentation", ends, {}, {}, host::ExpectedRecording{55, 55}},
      {"one span", ends, {2, 3}, {}, host::ExpectedRecording{40, 20}},
      {"from a position to the end", ends, {4, {}}, {}, host::ExpectedRecording{55, 15}},
      {"a limit inside the span", ends, {2, {}}, 5, host::ExpectedRecording{25, 5}},
      {"a limit past the end", ends, {}, 100, host::ExpectedRecording{55, 55}},
      {"started over before the end", starts_over, {1, {}}, {}, host::ExpectedRecording{60, 50}},
      {"range never reached", starts_over, {7, {}}, {}, host::ExpectedRecording{60, 0}},
      {"no end found", pass, {}, {}, std::nullopt},
      {"no end found, a span all the same", pass, {1, 2}, {}, host::ExpectedRecording{30, 20}},
      {"no end found, a limit all the same", pass, {3, {}}, 4, host::ExpectedRecording{34, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<host::ExpectedRecording> got =
        host::ExpectRecording(c.pass, c.range, c.limit);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->run, c.expected->run);
    EXPECT_EQ(got->written, c.expected->written);
  }
}

}  // namespace
