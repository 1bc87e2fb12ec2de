// The sound of a recording: exactly the song's samples from PlayModule on, each at the moment
// it plays, and a range of positions cut out at the refreshes' own boundaries.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/record/outputs/wav_writer.h"
#include "host/record/record_error.h"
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

// Samples are interleaved left and right, so a frame is two entries of the vector and four bytes
// of the file.
struct Wav {
  int rate = 0, channels = 0, bits = 0;
  std::vector<int16_t> stereo;
  int64_t Frames() const { return static_cast<int64_t>(stereo.size() / 2); }
};

// Reads the plain layout alone: a 44-byte header with the samples right behind it. A file with
// another chunk before "data" fails the checks here. Problems are reported without ending the
// caller's test, which goes on with whatever was read.
Wav ReadWav(const fs::path& path) {
  const std::string bytes = ReadAll(path);
  Wav wav;
  // The length is tested first, so the fixed offsets read below all lie within the file.
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ")) {
    ADD_FAILURE() << path << " is no WAV file";
    return wav;
  }
  // Copied out with memcpy because a field may not be aligned for its type. The bytes are taken in
  // the host's order, which must be little-endian as the file is.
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
  // The RIFF size leaves out its own eight bytes of tag and size; the data size further down
  // leaves out the whole 44-byte header.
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
  // Whole ticks are appended, so the result may run past `frames` but is never shorter. The
  // comparison in the test relies on that.
  while (static_cast<int64_t>(out.size() / 2) < frames) {
    const music::Tick tick = song.PlayTick();
    out.insert(out.end(), tick.stereo, tick.stereo + 2 * tick.frames);
  }
  return out;
}

// Left and right share a frame: a first nonzero sample at index 7 is frame 3. Complete silence
// gives -1.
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
    // The watcher joins the display of the recorded run itself, so its refresh numbers can be
    // turned into sample positions in the file.
    const Result result = Record(
        job, kit, [&](host::ProgramRunner& runner) { runner.display().AddOutput(&positions); });
    EXPECT_EQ(result.code, 0) << result.errors;
    return ReadWav(job.path);
  }

  // Must stay declared before `song`: members are built in this order, and the constructor writes
  // the song into this directory.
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
  // The end of the last refresh is the start of the next one, hence last + 1.
  EXPECT_EQ(wav.Frames(), host::FirstSampleFrom(platform::Machine::RefreshStart(last + 1)))
      << "the sound ends where the last refresh does";

  const std::vector<int16_t> reference =
      ReferenceSound(std::vector<uint8_t>(ShortModBytes()), wav.Frames());
  // Lines the two up by their first audible frame, since the recording has extra silence in front.
  // If both were silent this would be 0 and the next check would fail.
  const int64_t start = FirstSoundingFrame(wav.stereo) - FirstSoundingFrame(reference);
  ASSERT_GE(start, 1) << "silence before PlayModule";
  EXPECT_LT(start, music::kMixRate / 10) << "the song starts right after Setup";
  const int64_t song_frames = wav.Frames() - start;
  // The reference has at least as many frames as the whole file, so comparing from its beginning
  // can't run off its end.
  const auto [at, ref_at] =
      std::mismatch(wav.stereo.begin() + 2 * start, wav.stereo.end(), reference.begin());
  // Iterators count samples, so the distance is halved to give frames. The tolerance below, a
  // seventieth of a second, is just over one refresh: at 44100 Hz it is 630 frames against about
  // 629.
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
  // Also guards `after + 1` below, which needs a real element to step past.
  ASSERT_NE(after, all_positions.seen.end());
  // Both ends are given, so the lengths must match too: the second run has exactly one refresh
  // beyond the range, neither more nor fewer.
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
  // Both cuts are worked out from the absolute starts of refreshes, not from a count times a
  // rounded length, so rounding doesn't add up over the range.
  const int64_t begin = host::FirstSampleFrom(platform::Machine::RefreshStart(first));
  const int64_t end = host::FirstSampleFrom(platform::Machine::RefreshStart(last + 1));
  // Has to hold before the samples are compared, as it keeps that comparison within the full
  // recording.
  ASSERT_EQ(part.Frames(), end - begin);
  EXPECT_TRUE(std::equal(part.stereo.begin(), part.stereo.end(), all.stereo.begin() + 2 * begin))
      << "the same samples, from the first refresh at position 7";
}

// A WAV's 32-bit sizes, tried with a limit of a few kilobytes instead of 4 GiB: a file that may
// grow past it becomes RF64 when it does, a plain one is refused as soon as it would.
struct LimitCase {
  const char* name;
  bool may_grow;
  // At four bytes a frame, 900 frames make 3600 bytes and stay within the limit, while 1100 make
  // 4400 and pass it.
  size_t frames;       // written, against a limit of 4000 bytes
  const char* form;    // "RIFF", "RF64", or "" for refused
  // A file that may grow begins its samples at 80 even when it stays RIFF: the 36 bytes more are
  // the size of a ds64 chunk, 8 of header and 28 of content.
  size_t data_offset;  // where the samples begin
};
void PrintTo(const LimitCase& c, std::ostream* out) {
  *out << c.name;
}

class WavLimit : public ::testing::TestWithParam<LimitCase> {};

uint64_t LittleEndian(const std::string& bytes, size_t at, int width) {
  uint64_t v = 0;
  // Starts at the highest byte and shifts each lower one in: 10 0E in hex gives 0x0E10, or 3600.
  // The cast keeps bytes from 0x80 up from being sign-extended.
  for (int i = width - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

TEST_P(WavLimit, GrowsIntoRf64OrIsRefusedAtOnce) {
  const LimitCase& c = GetParam();
  modwriter::TempDir dir;
  const fs::path path = dir.Path() / ".hidden.part";
  const std::vector<int16_t> stereo(2 * c.frames, 7);
  std::string error;
  try {
    // Declared inside the try block so that the writer is gone before the file is measured or read
    // back. The message must name asked.wav, the file the user knows, and not the hidden one being
    // written.
    host::WavWriter wav(path, 44'100, dir.Path() / "asked.wav", c.may_grow, 4000);
    wav.Append(stereo.data(), c.frames);
    wav.Finish();
  } catch (const host::RecordError& e) {
    error = e.what();
  }
  if (*c.form == '\0') {
    EXPECT_NE(error.find("too long for a WAV file: " + (dir.Path() / "asked.wav").string()),
              std::string::npos)
        << error;
    EXPECT_LT(fs::file_size(path), 100u) << "refused before the samples were written";
    return;
  }
  ASSERT_EQ(error, "");
  const std::string bytes = ReadAll(path);
  const uint64_t data = 4 * c.frames;
  ASSERT_EQ(bytes.size(), c.data_offset + data);
  EXPECT_EQ(bytes.substr(0, 4), c.form);
  // A chunk's tag and 32-bit size take the eight bytes before its content, so the size checked
  // below sits at data_offset - 4.
  EXPECT_EQ(bytes.substr(c.data_offset - 8, 4), "data");
  if (std::string(c.form) == "RF64") {
    // All ones in a 32-bit size means that the real value is in ds64. For 1100 frames that chunk
    // holds 4472, 4400 and 1100.
    EXPECT_EQ(LittleEndian(bytes, 4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(bytes.substr(12, 4), "ds64");
    EXPECT_EQ(LittleEndian(bytes, 20, 8), bytes.size() - 8) << "RIFF size";
    EXPECT_EQ(LittleEndian(bytes, 28, 8), data) << "data size";
    EXPECT_EQ(LittleEndian(bytes, 36, 8), c.frames) << "sample count";
    EXPECT_EQ(LittleEndian(bytes, c.data_offset - 4, 4), 0xFFFFFFFFu);
  } else {
    EXPECT_EQ(LittleEndian(bytes, 4, 4), bytes.size() - 8) << "RIFF size";
    EXPECT_EQ(LittleEndian(bytes, c.data_offset - 4, 4), data) << "data size";
  }
  // ffmpeg reads it as the samples written.
  if (std::system("command -v ffprobe >/dev/null") != 0) return;
  const std::string samples = (dir.Path() / "samples.txt").string();
  const std::string command = "ffprobe -v error -show_entries stream=duration_ts -of csv=p=0 " +
                              path.string() + " > " + samples;
  ASSERT_EQ(std::system(command.c_str()), 0);
  // ffprobe counts duration_ts in the stream's time base, one sample period for a WAV, so it
  // equals the number of frames.
  EXPECT_EQ(std::stoul(ReadAll(samples)), c.frames);
}

INSTANTIATE_TEST_SUITE_P(Cases, WavLimit,
                         ::testing::Values(LimitCase{"PlainWithinTheLimit", false, 900, "RIFF", 44},
                                           LimitCase{"PlainPastTheLimit", false, 1100, "", 0},
                                           LimitCase{"RoomyWithinTheLimit", true, 900, "RIFF", 80},
                                           LimitCase{"RoomyPastTheLimit", true, 1100, "RF64", 80}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
