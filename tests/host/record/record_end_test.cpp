// Every recording ends: a song that starts over before the presentation's end ends the recording
// there with one whole pass and one line saying why; a range records one span; a time limit and
// a destination without room end it too.
#include "host/record/record_end.h"
#include "host/viewer/status_line.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/record/record_error.h"
#include "host/record/record_room.h"
#include "host/record/record_target.h"
#include "host/record/recorder.h"
#include "tests/host/record/record_fixture.h"

namespace {

using namespace record_test;

// Songs at speed 1: a row is one tick of 882 frames, 20 ms; a position of 64 rows 1.28 s.
constexpr platform::Ticks kRow = platform::kTicksPerSecond / 50;

modwriter::ModSong FastSong(int positions) {
  modwriter::ModSong song;
  song.orders.assign(static_cast<size_t>(positions), 0);
  song.FillWithNotes();
  song.At(0, 0, 1) = {0, 0, modwriter::kSpeedOrTempo, 1};
  return song;
}

// The last position plays pattern 1, which ends early with `effect` at `row`.
modwriter::ModSong EndingEarly(int positions, uint8_t effect, uint8_t param, int row) {
  modwriter::ModSong song = FastSong(positions);
  song.orders.back() = 1;
  song.At(1, 0, 0);  // pattern 1 exists, then takes its notes
  song.FillWithNotes();
  song.At(1, row, 2) = {0, 0, effect, param};
  return song;
}

struct Song {
  const char* name;
  modwriter::ModSong song;
  int rows_in_pass;  // rows played before the song starts over
};

const Song kSongs[] = {
    {"LoopsAfterThreePositions", FastSong(3), 3 * 64},
    // Positions 0..4, and from row 10 of the last back to position 2.
    {"JumpsBackToPosition2", EndingEarly(5, modwriter::kPositionJump, 2, 10), 4 * 64 + 11},
    // The presentation waits for row 61 of position 26: a break at row 40 starts the song over.
    {"BreaksPosition26BeforeRow61", EndingEarly(27, modwriter::kPatternBreak, 0, 40), 26 * 64 + 41},
    // The last scene begins at position 17.
    {"NeverReachesPosition17", FastSong(17), 17 * 64},
};

// What a recording was shown: each refresh's number, time and how often the song had looped.
class Seen final : public host::RefreshSink {
 public:
  struct Shown {
    int64_t number;
    platform::Ticks time;
    int position;
    int loops;
  };
  void OnRefresh(const host::Refresh& r) override {
    shown.push_back({r.number, r.time, r.tags.position, r.tags.loops});
  }
  std::vector<Shown> shown;
};

uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// The sample frames of a WAV file whose sizes are right, or -1.
int64_t WavFrames(const fs::path& path) {
  const std::string bytes = ReadAll(path);
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return -1;
  if (U32At(bytes, 4) != bytes.size() - 8 || U32At(bytes, 40) != bytes.size() - 44) return -1;
  return static_cast<int64_t>((bytes.size() - 44) / 4);
}

// The refreshes a file holds, checked as a whole file of that form: a folder's PNGs, timeline
// and sound, a WAV's sound, a video's frames and sound.
int64_t RefreshesIn(const fs::path& path) {
  const std::string name = path.filename().string();
  auto sound_refreshes = [](int64_t frames) {
    return static_cast<int64_t>(
        std::llround(static_cast<double>(frames) / music::kMixRate * platform::kTicksPerSecond /
                     platform::kTicksPerRefresh));
  };
  if (name.ends_with(".wav")) return sound_refreshes(WavFrames(path));
  if (name.ends_with(".mp4")) {
    auto video = Probe(path, "v");
    auto audio = Probe(path, "a");
    EXPECT_EQ(audio["codec_type"], "audio");
    const int64_t frames = std::stoll(video["nb_read_frames"]);
    EXPECT_NEAR(
        std::stod(audio["duration"]) * platform::kTicksPerSecond / platform::kTicksPerRefresh,
        static_cast<double>(frames), 2);
    return frames;
  }
  const std::vector<std::string> files = Listing(path);
  const auto pngs = static_cast<int64_t>(std::count_if(
      files.begin(), files.end(), [](const std::string& f) { return f.ends_with(".png"); }));
  std::istringstream timeline(ReadAll(path / "timeline.csv"));
  int64_t lines = -1;  // the header
  for (std::string line; std::getline(timeline, line);) ++lines;
  EXPECT_EQ(lines, pngs);
  EXPECT_EQ(sound_refreshes(WavFrames(path / "audio.wav")), pngs);
  return pngs;
}

struct EndCase {
  const Song* song;
  const char* target;
};
void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.song->name << " " << c.target;
}

class SongStartsOver : public ::testing::TestWithParam<EndCase> {
 protected:
  modwriter::TempDir dir;
};

TEST_P(SongStartsOver, RecordingEndsThereWithOnePassAndOneLine) {
  const EndCase& c = GetParam();
  music::KitOptions kit;
  kit.song_path = dir.Write("song.mod", c.song->song.Bytes());
  host::RecordJob job;
  job.path = (dir.Path() / c.target).string();
  job.size = std::string(c.target).ends_with(".mp4") ? "160x100" : "";
  Seen seen;
  const Result result =
      Record(job, kit, [&](host::ProgramRunner& runner) { runner.display().AddOutput(&seen); });
  ASSERT_EQ(result.code, 0) << result.errors;

  // It ended at the first refresh of the second pass, having written all of the first.
  ASSERT_FALSE(seen.shown.empty());
  const Seen::Shown& last = seen.shown.back();
  EXPECT_EQ(last.loops, 1);
  for (size_t i = 0; i + 1 < seen.shown.size(); ++i) ASSERT_EQ(seen.shown[i].loops, 0) << i;
  EXPECT_NEAR(static_cast<double>(last.time), static_cast<double>(c.song->rows_in_pass * kRow),
              static_cast<double>(platform::kTicksPerRefresh));
  EXPECT_EQ(RefreshesIn(job.path), last.number);

  const std::string expected = "vilkuset: the song started over at " + host::MinutesSeconds(last.time) +
                               " before the presentation's end (position 26, row 61); recorded "
                               "one pass\n";
  EXPECT_EQ(result.errors, expected);
}

std::vector<EndCase> AllCases() {
  std::vector<EndCase> cases;
  for (const Song& song : kSongs)
    for (const char* target : {"frames/", "sound.wav", "video.mp4"})
      cases.push_back({&song, target});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Songs, SongStartsOver, ::testing::ValuesIn(AllCases()),
                         [](const auto& test) {
                           std::string target = test.param.target;
                           target = target.substr(0, target.find_first_of("/."));
                           return std::string(test.param.song->name) + "_" + target;
                         });

// With a range, a looping song: one span, whatever the song does after it.
TEST(RecordRange, ALoopingSongGivesOneSpan) {
  modwriter::TempDir dir;
  music::KitOptions kit;
  kit.song_path = dir.Write("song.mod", FastSong(3).Bytes());
  struct Case {
    const char* name;
    host::PositionRange range;
    int code;
    const char* line;  // the one line, after "vilkuset: "; empty for none
    int first_position, last_position;
  };
  const Case cases[] = {
      {"one.wav", {1, 1}, 0, "", 1, 1},
      {"to.wav", {std::nullopt, 5}, 0, "before passing position 5; recorded one pass", 0, 2},
      {"from.wav", {1, std::nullopt}, 0, "", 1, 2},
      {"none.wav", {5, 6}, 1, "without reaching position 5; nothing recorded", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::RecordJob job;
    job.path = (dir.Path() / c.name).string();
    job.range = c.range;
    Seen seen;
    const Result result =
        Record(job, kit, [&](host::ProgramRunner& runner) { runner.display().AddOutput(&seen); });
    EXPECT_EQ(result.code, c.code);
    if (*c.line == '\0') {
      EXPECT_EQ(result.errors, "");
    } else {
      EXPECT_TRUE(result.errors.starts_with("vilkuset: the song started over at "))
          << result.errors;
      EXPECT_TRUE(result.errors.ends_with(std::string(c.line) + "\n")) << result.errors;
    }
    if (c.code != 0) {
      EXPECT_FALSE(fs::exists(job.path));
      continue;
    }
    std::vector<int> written;
    for (const Seen::Shown& s : seen.shown)
      if (c.range.Contains(s.position) && s.loops == 0) written.push_back(s.position);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.front(), c.first_position);
    EXPECT_EQ(written.back(), c.last_position);
    // The run stops at the refresh after the span; the file holds the span alone.
    EXPECT_EQ(RefreshesIn(job.path), static_cast<int64_t>(written.size()));
    EXPECT_FALSE(c.range.Contains(seen.shown.back().position) && seen.shown.back().loops == 0);
  }
}

TEST(RecordLimit, EndsAtRecordSecondsWithWhatItHolds) {
  modwriter::TempDir dir;
  host::RecordJob job;
  job.path = (dir.Path() / "two.wav").string();
  job.range = {3, std::nullopt};
  job.seconds = 2.0;
  const Result result = Record(job, ScriptKit());
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.errors, "vilkuset: stopped at the --record-seconds limit; recorded 0:02\n");
  EXPECT_EQ(RefreshesIn(job.path), 141) << "2 s of refreshes, the last one begun before 2 s";
}

// The progress line knows how long the run will be: it reaches 100% although the song never
// reaches the presentation's end, and a last line says what was written.
TEST(RecordProgress, KnowsTheLengthOfOnePass) {
  modwriter::TempDir dir;
  music::KitOptions kit;
  kit.song_path = dir.Write("song.mod", FastSong(3).Bytes());
  host::RecordJob job;
  job.path = (dir.Path() / "loop.wav").string();
  job.show_progress = true;
  const Result result = Record(job, kit);
  EXPECT_EQ(result.code, 0);
  EXPECT_NE(result.errors.find("recording 100%"), std::string::npos) << result.errors;
  const std::string last =
      result.errors.substr(result.errors.rfind('\n', result.errors.size() - 2) + 1);
  EXPECT_TRUE(last.starts_with("vilkuset: wrote " + job.path + ": 0:")) << last;
  EXPECT_TRUE(last.ends_with(" MB\n") || last.ends_with(" KB\n")) << last;
}

TEST(RecordRoom, ARecordingTooLargeForTheDestinationIsRefusedBeforeItStarts) {
  modwriter::TempDir dir;
  music::KitOptions kit;
  kit.song_path = dir.Write("song.mod", ShortModBytes());  // 35 s: 6 MB of sound
  for (const char* name : {"x.wav", "frames/", "x.mp4"}) {
    SCOPED_TRACE(name);
    host::RecordJob job;
    job.path = (dir.Path() / name).string();
    job.free_space = [](const fs::path&) { return std::optional<uintmax_t>(2'000'000); };
    const Result result = Record(job, kit);
    EXPECT_EQ(result.code, 1);
    EXPECT_TRUE(result.errors.starts_with("vilkuset: no space left on " + dir.Path().string()))
        << result.errors;
    EXPECT_NE(result.errors.find(", 2.0 MB are free\n"), std::string::npos) << result.errors;
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"song.mod"});
  }
  // With room, the same recording goes ahead.
  host::RecordJob job;
  job.path = (dir.Path() / "x.wav").string();
  job.free_space = [](const fs::path&) { return std::optional<uintmax_t>(8'000'000); };
  EXPECT_EQ(Record(job, kit).code, 0);
}

// What the room check counts, against what the faults it must prevent took: a whole MP4 of the
// presentation (153 MB, made beside its 149 MB of parts), three seconds of its densest stretch
// (6.1 MB as MP4, 11.9 MB as WebM), a file being replaced, which stays until the end. The song's
// pass here: 27 positions of 7.68 s, as the presentation's song has them.
TEST(RecordRoom, CountsEveryFileAtItsLargestMoment) {
  struct Case {
    const char* path;
    double from, seconds;
    uintmax_t at_least;
  };
  const Case cases[] = {
      {"x.mp4", 0, 207, 2 * 153'000'000},
      {"x.mp4", 16 * 7.68, 3, 2 * 6'100'000},
      {"x.webm", 16 * 7.68, 3, 2 * 11'900'000},
      {"x.wav", 0, 60, 60 * 176'400},
  };
  host::SongPass pass;
  for (int p = 0; p < 27; ++p) pass.entries.push_back({platform::FromSeconds(p * 7.68), p});
  host::OutputSettings settings;
  settings.sound_rate = 44'100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const host::RecordTarget target = host::ParseRecordTarget(c.path);
    if (std::string(c.path).ends_with(".webm")) settings.size = {640, 480};
    const platform::Ticks from = platform::FromSeconds(c.from);
    EXPECT_GE(
        host::EstimatedBytes(target, settings, pass, from, from + platform::FromSeconds(c.seconds)),
        c.at_least);
  }
  modwriter::TempDir dir;
  const std::string old = dir.Write("old.wav", std::vector<uint8_t>(3'000'000));
  const host::RecordTarget target = host::ParseRecordTarget(old);
  const auto free = [](const fs::path&) { return std::optional<uintmax_t>(4'000'000); };
  EXPECT_NO_THROW(host::CheckRoom(
      target, 1'000'000, [](const fs::path&) { return std::optional<uintmax_t>(4'000'001); }));
  EXPECT_THROW(host::CheckRoom(target, 1'000'001, free), host::RecordError);
}

}  // namespace
