// The length the progress line counts down from, known before the run: up to the first refresh
// at which the last scene ends, for a scripted song or a module file found as the kit finds it.
#include "host/record/presentation_length.h"

#include "tests/host/record/record_fixture.h"

namespace {

using namespace record_test;

TEST(PresentationLength, ScriptedSongEndsAtRow61OfPosition26) {
  EXPECT_EQ(host::SongTimeToEnd(ScriptKit()), ScriptPositionStart(26) + 61 * kScriptRowTicks);
}

TEST(PresentationLength, UnknownForASongThatNeverGetsThereOrCannotBeRead) {
  music::KitOptions short_script;
  auto song = std::make_shared<music::ScriptedSong>();
  song->Rows(0, 0, 63);
  short_script.script = song;
  EXPECT_EQ(host::SongTimeToEnd(short_script), std::nullopt);

  modwriter::TempDir dir;
  music::KitOptions bad_file;
  bad_file.song_path = dir.Write("bad.mod", {1, 2, 3});
  EXPECT_EQ(host::SongTimeToEnd(bad_file), std::nullopt);
}

TEST(PresentationLength, ModuleFileOnTheSearchPathEndsAtRow61OfPosition26) {
  // ShortModBytes: one 882-frame tick a row, 64 rows a position.
  modwriter::TempDir dir;
  std::filesystem::create_directory(dir.Path() / "data");
  dir.Write("data/vilkuset.mod", ShortModBytes());
  music::KitOptions kit;
  kit.song_search_path = {(dir.Path() / "data").string()};
  const int64_t frames = (26 * 64 + 61) * 882;
  EXPECT_EQ(host::SongTimeToEnd(kit), platform::TimeOfSample(frames, music::kMixRate));
}

}  // namespace
