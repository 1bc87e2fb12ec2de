// The sound of a recording: exactly the song's samples from PlayModule on, each at the moment
// it plays, and a range of positions cut out at the refreshes' own boundaries.
#include <algorithm>
#include <cstring>

#include "host/record/recorder.h"
#include "music/module_file.h"
#include "music/xmp_song.h"
#include "tests/host/record/record_fixture.h"

namespace {

using namespace record_test;

// Refresh numbers and their song positions, as the recorder saw them.
class Positions final : public host::RefreshSink {
 public:
  void OnRefresh(const host::Refresh& r) override { seen.emplace_back(r.number, r.tags.position); }
  std::vector<std::pair<int64_t, int>> seen;
};

struct Wav {
  int rate = 0, channels = 0, bits = 0;
  std::vector<int16_t> stereo;
  int64_t Frames() const { return static_cast<int64_t>(stereo.size() / 2); }
};

Wav ReadWav(const fs::path& path) {
  const std::string bytes = ReadAll(path);
  Wav wav;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ")) {
    ADD_FAILURE() << path << " is no WAV file";
    return wav;
  }
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  auto u16 = [&](size_t at) {
    uint16_t v;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
  };
  EXPECT_EQ(u32(4), bytes.size() - 8) << "RIFF size";
  EXPECT_EQ(u16(20), 1) << "PCM";
  wav.channels = u16(22);
  wav.rate = static_cast<int>(u32(24));
  wav.bits = u16(34);
  EXPECT_EQ(bytes.compare(36, 4, "data"), 0);
  EXPECT_EQ(u32(40), bytes.size() - 44) << "data size";
  wav.stereo.resize((bytes.size() - 44) / 2);
  std::memcpy(wav.stereo.data(), bytes.data() + 44, wav.stereo.size() * 2);
  return wav;
}

// The song as libxmp plays it on its own, from its first tick.
std::vector<int16_t> ReferenceSound(std::vector<uint8_t> file, int64_t frames) {
  music::PrepareForPlayer(file);
  music::XmpSong song(file);
  song.Start(music::kMixRate);
  std::vector<int16_t> out;
  while (static_cast<int64_t>(out.size() / 2) < frames) {
    const music::Tick tick = song.PlayTick();
    out.insert(out.end(), tick.stereo, tick.stereo + 2 * tick.frames);
  }
  return out;
}

int64_t FirstSoundingFrame(const std::vector<int16_t>& stereo) {
  for (size_t i = 0; i < stereo.size(); ++i) {
    if (stereo[i] != 0) return static_cast<int64_t>(i / 2);
  }
  return -1;
}

class WavRecording : public ::testing::Test {
 protected:
  WavRecording() : song(dir.Write("song.mod", ShortModBytes())) { kit.song_path = song; }

  // Records into `name` and notes the positions of all refreshes of the run.
  Wav RecordWav(const std::string& name, host::PositionRange range, Positions& positions) {
    host::RecordJob job;
    job.path = (dir.Path() / name).string();
    job.range = range;
    const Result result = Record(
        job, kit, [&](host::ProgramRunner& runner) { runner.display().AddOutput(&positions); });
    EXPECT_EQ(result.code, 0) << result.errors;
    return ReadWav(job.path);
  }

  modwriter::TempDir dir;
  std::string song;
  music::KitOptions kit;
};

TEST_F(WavRecording, HoldsTheSongsSamplesFromPlayModuleOnToTheEndOfTheLastRefresh) {
  Positions positions;
  const Wav wav = RecordWav("all.wav", {}, positions);
  EXPECT_EQ(wav.rate, 44100);
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.bits, 16);
  ASSERT_FALSE(positions.seen.empty());
  const int64_t last = positions.seen.back().first;
  EXPECT_EQ(wav.Frames(), host::FirstSampleFrom(platform::Machine::RefreshStart(last + 1)))
      << "the sound ends where the last refresh does";

  const std::vector<int16_t> reference =
      ReferenceSound(std::vector<uint8_t>(ShortModBytes()), wav.Frames());
  const int64_t start = FirstSoundingFrame(wav.stereo) - FirstSoundingFrame(reference);
  ASSERT_GE(start, 1) << "silence before PlayModule";
  EXPECT_LT(start, music::kMixRate / 10) << "the song starts right after Setup";
  const int64_t song_frames = wav.Frames() - start;
  const auto [at, ref_at] =
      std::mismatch(wav.stereo.begin() + 2 * start, wav.stereo.end(), reference.begin());
  const int64_t matched = (at - wav.stereo.begin()) / 2 - start;
  // StopModule comes within the last refresh; silence plays from there to its end.
  EXPECT_GT(matched, song_frames - music::kMixRate / 70) << "none lost, none doubled";
  EXPECT_TRUE(std::all_of(at, wav.stereo.end(), [](int16_t v) { return v == 0; }))
      << "silence after StopModule, from frame " << start + matched;
}

TEST_F(WavRecording, ARangeOfPositionsIsCutAtTheRefreshesOfThosePositions) {
  Positions all_positions, range_positions;
  const Wav all = RecordWav("all.wav", {}, all_positions);
  const Wav part = RecordWav("part.wav", {7, 8}, range_positions);
  // The same run both times, up to the first refresh after the range, where the second stops.
  const auto after = std::find_if(all_positions.seen.begin(), all_positions.seen.end(),
                                  [](const auto& seen) { return seen.second > 8; });
  ASSERT_NE(after, all_positions.seen.end());
  EXPECT_TRUE(std::equal(range_positions.seen.begin(), range_positions.seen.end(),
                         all_positions.seen.begin(), after + 1))
      << "stops at the first refresh after position 8";
  int64_t first = -1, last = -1;
  for (const auto& [number, position] : all_positions.seen) {
    if (position < 7 || position > 8) continue;
    if (first < 0) first = number;
    last = number;
  }
  ASSERT_GE(first, 0);
  const int64_t begin = host::FirstSampleFrom(platform::Machine::RefreshStart(first));
  const int64_t end = host::FirstSampleFrom(platform::Machine::RefreshStart(last + 1));
  ASSERT_EQ(part.Frames(), end - begin);
  EXPECT_TRUE(std::equal(part.stereo.begin(), part.stereo.end(), all.stereo.begin() + 2 * begin))
      << "the same samples, from the first refresh at position 7";
}

}  // namespace
