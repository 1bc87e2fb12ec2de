// The kit mixes at the rate a recording asks for, and the song keeps its timing: the same frames
// at the same refreshes, the sound as long, and a video's sound at 48 kHz unless told otherwise.
#include "tests/host/record/record_fixture.h"

namespace {

using namespace record_test;

uint32_t U32At(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(
      static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
      static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint8_t>(bytes[at + 3]) << 24);
}

// The same refreshes at both rates, as pictures and in the timeline; the sound as long.
void ExpectSameAtBothRates(const music::KitOptions& kit, host::PositionRange range,
                           size_t at_least_pngs) {
  modwriter::TempDir dir;
  const fs::path folders[2] = {dir.Path() / "at44100", dir.Path() / "at48000"};
  for (int i = 0; i < 2; ++i) {
    host::RecordJob job;
    job.path = folders[i].string() + "/";
    job.range = range;
    job.sound_rate = i == 0 ? 44'100 : 48'000;
    const Result result = Record(job, kit);
    ASSERT_EQ(result.code, 0) << result.errors;
  }
  EXPECT_EQ(ReadAll(folders[0] / "timeline.csv"), ReadAll(folders[1] / "timeline.csv"));
  size_t pngs = 0;
  for (const auto& entry : fs::directory_iterator(folders[0])) {
    if (entry.path().extension() != ".png") continue;
    ++pngs;
    EXPECT_EQ(ReadAll(entry.path()), ReadAll(folders[1] / entry.path().filename()))
        << entry.path().filename();
  }
  EXPECT_GT(pngs, at_least_pngs);
  const std::string wav[2] = {ReadAll(folders[0] / "audio.wav"), ReadAll(folders[1] / "audio.wav")};
  EXPECT_EQ(U32At(wav[0], 24), 44'100u);
  EXPECT_EQ(U32At(wav[1], 24), 48'000u);
  const double seconds[2] = {static_cast<double>((wav[0].size() - 44) / 4) / 44'100,
                             static_cast<double>((wav[1].size() - 44) / 4) / 48'000};
  EXPECT_NEAR(seconds[0], seconds[1], 1.0 / 44'100);
}

TEST(SoundRate, FortyEightKilohertzKeepsTheSongsTiming) {
  modwriter::TempDir dir;
  music::KitOptions kit;
  kit.song_path = dir.Write("song.mod", ShortModBytes());
  ExpectSameAtBothRates(kit, {2, 4}, 100);
}

// The program sees the song on one timeline whatever the mix rate: the presentation's own song
// through the strobe, whose flips follow its rows, the same at both rates (where its rows'
// first ticks fall a frame apart, see the kit's MixRate test).
TEST(SoundRate, TheRowsTheProgramSeesDoNotDependOnTheMixRate) {
  music::KitOptions kit;
  kit.song_path = VILKUSET_SONG;
  ExpectSameAtBothRates(kit, {19, 19}, 200);
}

TEST(SoundRate, AVideosSoundIsFortyEightKilohertzByDefault) {
  modwriter::TempDir dir;
  music::KitOptions kit;
  kit.song_path = dir.Write("song.mod", ShortModBytes());
  for (const char* name : {"a.mp4", "a.mkv"}) {
    host::RecordJob job;
    job.path = (dir.Path() / name).string();
    job.size = "160x100";
    job.range = {3, 3};
    const Result result = Record(job, kit);
    ASSERT_EQ(result.code, 0) << result.errors;
    EXPECT_EQ(Probe(job.path, "a")["sample_rate"], "48000") << name;
  }
}

}  // namespace
