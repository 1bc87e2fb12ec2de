// What a video holds, decoded again by ffmpeg: lossless frames equal to the refreshes the rate
// says, colours within 2 levels at every size, one chapter per scene (none under a second),
// picture and sound from 0, and the same bytes whatever the cores the encoders run on.
#include <sched.h>

#include <cstring>
#include <map>
#include <string_view>

#include "host/display/palette_widening.h"
#include "host/record/outputs/output_table.h"
#include "host/record/outputs/video_output.h"
#include "host/record/record_error.h"
#include "host/record/record_target.h"
#include "music/sample_sink.h"
#include "platform/clock.h"
#include "tests/host/record/record_fixture.h"

namespace {

using namespace record_test;

std::string DecodedSound(const fs::path& video);

using Rgb = std::vector<uint8_t>;  // a frame as rgb24

Rgb ToRgb(const uint8_t* pixels, const platform::Palette& dac) {
  Rgb rgb(64000 * 3);
  for (size_t i = 0; i < 64000; ++i) {
    const platform::Rgb6& c = dac[pixels[i]];
    rgb[3 * i] = host::WidenSixBits(c.r);
    rgb[3 * i + 1] = host::WidenSixBits(c.g);
    rgb[3 * i + 2] = host::WidenSixBits(c.b);
  }
  return rgb;
}

// Every refresh shown to the outputs while the song stands at position 3, as RGB, and its scene.
class Keeper final : public host::RefreshSink {
 public:
  void OnRefresh(const host::Refresh& r) override {
    if (r.tags.position != 3) return;
    frames.push_back(ToRgb(r.pixels, *r.dac));
    scenes.emplace_back(r.tags.scene);
  }
  std::vector<Rgb> frames;
  std::vector<std::string> scenes;
};

// ffmpeg's own decoding of the video's frames, as rgb24 at `width` x `height`.
std::vector<Rgb> Decode(const fs::path& video, int width, int height) {
  const modwriter::TempDir out;
  const fs::path raw = out.Path() / "frames.rgb";
  {
    host::ChildProcess ffmpeg(
        {"ffmpeg", "-v", "error", "-i", video.string(), "-map", "0:v", "-fps_mode", "passthrough",
         "-f", "rawvideo", "-pix_fmt", "rgb24", raw.string()},
        out.Path() / "log", false);
    EXPECT_EQ(ffmpeg.Wait(), 0) << ReadAll(out.Path() / "log");
  }
  const std::string bytes = ReadAll(raw);
  const size_t size = static_cast<size_t>(width) * height * 3;
  std::vector<Rgb> frames;
  for (size_t at = 0; at + size <= bytes.size(); at += size)
    frames.emplace_back(bytes.begin() + static_cast<ptrdiff_t>(at),
                        bytes.begin() + static_cast<ptrdiff_t>(at + size));
  return frames;
}

// A program's standard output, run to its end.
std::string Output(const std::vector<std::string>& argv) {
  const modwriter::TempDir out;
  host::ChildProcess child(argv, out.Path() / "log", false);
  EXPECT_EQ(child.Wait(), 0);
  return ReadAll(out.Path() / "log");
}

struct RateCase {
  const char* name;
  int fps;  // 0: one frame per refresh
};

class LosslessVideo : public ::testing::TestWithParam<RateCase> {};

// Frame k, k / fps seconds in, is the newest refresh begun by then: refresh
// floor(k * 25,175,000 / (fps * 359,200)) of the span, and exactly its pixels.
TEST_P(LosslessVideo, EachFrameIsExactlyTheRefreshTheRateSays) {
  const RateCase& c = GetParam();
  modwriter::TempDir dir;
  music::KitOptions kit;
  kit.song_path = dir.Write("song.mod", ShortModBytes());
  host::RecordJob job;
  job.path = (dir.Path() / c.name).string();
  job.size = "320x200";
  job.quality = "lossless";
  job.frames_per_second = c.fps;
  job.range = {3, 3};
  Keeper keeper;
  const Result result =
      Record(job, kit, [&](host::ProgramRunner& runner) { runner.display().AddOutput(&keeper); });
  ASSERT_EQ(result.code, 0) << result.errors;
  const std::vector<Rgb> decoded = Decode(job.path, 320, 200);
  const auto refreshes = static_cast<int64_t>(keeper.frames.size());
  ASSERT_GT(refreshes, 60);
  const int64_t expected =
      c.fps == 0
          ? refreshes
          : (refreshes * platform::kTicksPerRefresh * c.fps + platform::kTicksPerSecond - 1) /
                platform::kTicksPerSecond;
  ASSERT_EQ(static_cast<int64_t>(decoded.size()), expected);
  for (int64_t k = 0; k < expected; ++k) {
    const int64_t n =
        c.fps == 0 ? k : k * platform::kTicksPerSecond / (c.fps * platform::kTicksPerRefresh);
    ASSERT_TRUE(decoded[static_cast<size_t>(k)] == keeper.frames[static_cast<size_t>(n)])
        << "frame " << k << " is not refresh " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, LosslessVideo,
                         ::testing::Values(RateCase{"refreshes.mkv", 0},
                                           RateCase{"refreshes.mp4", 0}, RateCase{"sixty.mkv", 60},
                                           RateCase{"fifty.mp4", 50}),
                         [](const auto& test) {
                           std::string name = test.param.name;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// Bars of saturated, pale and grey colours straight into a video output, the sound silent.
struct ColourCase {
  const char* name;
  int width, height;
};

class VideoColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(VideoColours, TaggedBt709AndDecodedWithinTwoLevels) {
  const ColourCase& c = GetParam();
  modwriter::TempDir dir;
  const fs::path path = dir.Path() / c.name;
  const host::RecordTarget target = host::ParseRecordTarget(path.string());
  host::OutputSettings settings;
  settings.size = {c.width, c.height};
  settings.ffmpeg = "ffmpeg";
  constexpr int kBars = 16;
  const platform::Rgb6 levels[kBars] = {{63, 0, 0},   {0, 63, 0},  {0, 0, 63},   {63, 63, 0},
                                        {0, 63, 63},  {63, 0, 63}, {63, 63, 63}, {0, 0, 0},
                                        {32, 32, 32}, {48, 16, 8}, {8, 40, 56},  {60, 50, 40},
                                        {10, 20, 30}, {63, 32, 0}, {20, 0, 40},  {40, 63, 20}};
  platform::Palette dac{};
  for (int i = 0; i < kBars; ++i) dac[i] = levels[i];
  std::vector<uint8_t> pixels(64000);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 320 / 20);
  {
    host::VideoOutput video(target, settings, music::kMixRate);
    host::Refresh refresh{};
    refresh.pixels = pixels.data();
    refresh.dac = &dac;
    refresh.tags.scene = "Bars";
    const std::vector<int16_t> silence(2 * 630, 0);
    for (int n = 0; n < 8; ++n) {
      refresh.number = n;
      video.Frame(refresh);
      video.Sound(silence.data(), 630);
    }
    video.Finish();
  }
  const std::string tags =
      Output({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
              "stream=color_space,color_primaries,color_transfer,color_range", "-of", "csv=p=0",
              path.string()});
  EXPECT_EQ(tags, "tv,bt709,bt709,bt709\n");
  const std::vector<Rgb> decoded = Decode(path, c.width, c.height);
  ASSERT_EQ(decoded.size(), 8u);
  const Rgb& frame = decoded.back();
  for (int i = 0; i < kBars; ++i) {
    const int x = (20 * i + 10) * c.width / 320, y = c.height / 2;
    const uint8_t* got = &frame[(static_cast<size_t>(y) * c.width + x) * 3];
    const uint8_t want[3] = {host::WidenSixBits(levels[i].r), host::WidenSixBits(levels[i].g),
                             host::WidenSixBits(levels[i].b)};
    for (int ch = 0; ch < 3; ++ch)
      EXPECT_NEAR(got[ch], want[ch], 2) << "bar " << i << " channel " << ch;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, VideoColours,
                         ::testing::Values(ColourCase{"blocks.mp4", 640, 400},
                                           ColourCase{"hd.mp4", 1440, 1080},
                                           ColourCase{"hd.mkv", 1440, 1080},
                                           ColourCase{"square.webm", 640, 480}),
                         [](const auto& test) {
                           std::string name = test.param.name;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// The scenes as the refreshes name them, one entry for each run of the same name.
std::vector<std::string> SceneRuns(const std::vector<std::string>& scenes) {
  std::vector<std::string> runs;
  for (const std::string& s : scenes)
    if (runs.empty() || runs.back() != s) runs.push_back(s);
  return runs;
}

TEST(VideoChapters, OnePerSceneNamedAsTheTimelineNamesThem) {
  modwriter::TempDir dir;
  music::KitOptions kit;
  kit.song_path = dir.Write("song.mod", ShortModBytes());
  for (const char* name : {"chapters.mp4", "chapters.mkv"}) {
    SCOPED_TRACE(name);
    host::RecordJob job;
    job.path = (dir.Path() / name).string();
    job.size = "160x100";
    job.range = {3, 3};
    Keeper keeper;
    const Result result =
        Record(job, kit, [&](host::ProgramRunner& runner) { runner.display().AddOutput(&keeper); });
    ASSERT_EQ(result.code, 0) << result.errors;
    const std::string listing =
        Output({"ffprobe", "-v", "error", "-show_entries", "chapter=start_time:chapter_tags=title",
                "-of", "csv=p=0", job.path});
    std::string expected;
    const std::vector<std::string> runs = SceneRuns(keeper.scenes);
    size_t at = 0;
    for (const std::string& scene : runs) {
      while (keeper.scenes[at] != scene) ++at;
      char line[128];
      std::snprintf(line, sizeof line, "%.3f",
                    platform::ToSeconds(platform::Ticks{static_cast<int64_t>(at)} *
                                        platform::kTicksPerRefresh));
      expected += std::string(line) + "," + scene + "\n";
    }
    ASSERT_FALSE(runs.empty());
    // MP4 keeps chapter times in milliseconds, Matroska in nanoseconds: compared to the ms.
    std::string got;
    std::istringstream in(listing);
    for (std::string l; std::getline(in, l);) {
      const size_t comma = l.find(',');
      char line[128];
      std::snprintf(line, sizeof line, "%.3f", std::stod(l.substr(0, comma)));
      got += std::string(line) + l.substr(comma) + "\n";
    }
    EXPECT_EQ(got, expected);
  }
}

// A scene shorter than a second makes no chapter of its own: it joins the one after it, or at
// the end the one before.
TEST(VideoChapters, AShortSceneJoinsTheNext) {
  using Chapters = std::vector<host::VideoChapter>;
  struct Case {
    const char* name;
    Chapters scenes;
    int64_t frames;
    Chapters chapters;
  };
  const Case cases[] = {
      {"AllLong", {{0, "A"}, {100, "B"}}, 200, {{0, "A"}, {100, "B"}}},
      {"ShortFirst", {{0, "Setup"}, {1, "A"}, {300, "B"}}, 400, {{0, "A"}, {300, "B"}}},
      {"ShortBetween", {{0, "A"}, {100, "Flash"}, {102, "B"}}, 300, {{0, "A"}, {100, "B"}}},
      {"ShortOnesInARowMakeOneLongEnough",
       {{0, "A"}, {100, "X"}, {140, "Y"}, {180, "B"}},
       181,
       {{0, "A"}, {100, "Y"}}},
      {"ShortLast", {{0, "A"}, {100, "B"}}, 120, {{0, "A"}}},
      {"AllShort", {{0, "A"}, {10, "B"}}, 20, {{0, "B"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Chapters joined = host::JoinShortChapters(c.scenes, c.frames, 70);
    ASSERT_EQ(joined.size(), c.chapters.size());
    for (size_t i = 0; i < joined.size(); ++i) {
      EXPECT_EQ(joined[i].first_frame, c.chapters[i].first_frame) << i;
      EXPECT_EQ(joined[i].scene, c.chapters[i].scene) << i;
    }
  }
}

// The picture and the sound both start at 0 in every container, and the sound holds no more
// than it was given: no encoder's lead-in kept before it (which would put it out of step).
TEST(VideoStart, PictureAndSoundAtZeroWithNoLeadIn) {
  modwriter::TempDir dir;
  music::KitOptions kit;
  kit.song_path = dir.Write("song.mod", ShortModBytes());
  std::map<std::string, size_t> samples;
  for (const char* name : {"start.mp4", "start.mkv"}) {
    SCOPED_TRACE(name);
    host::RecordJob job;
    job.path = (dir.Path() / name).string();
    job.size = "320x200";
    job.range = {3, 3};
    const Result result = Record(job, kit);
    ASSERT_EQ(result.code, 0) << result.errors;
    const std::string streams =
        Output({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type,start_time", "-of",
                "csv=p=0", job.path});
    EXPECT_TRUE(streams.starts_with("video,0.000000\naudio,0.000000\n")) << streams;
    samples[name] = DecodedSound(job.path).size();
  }
  EXPECT_EQ(samples["start.mkv"], samples["start.mp4"]) << "the MP4 keeps the lead-in's length";
}

// The cores the program may run on, for the encoders it starts.
class CoresAllowed {
 public:
  CoresAllowed() { sched_getaffinity(0, sizeof all_, &all_); }
  ~CoresAllowed() { sched_setaffinity(0, sizeof all_, &all_); }
  int Count() const { return CPU_COUNT(&all_); }
  void OnlyOne() const {
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &all_)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    sched_setaffinity(0, sizeof one, &one);
  }
  void All() const { sched_setaffinity(0, sizeof all_, &all_); }

 private:
  cpu_set_t all_;
};

// Every refresh's picture up to the end of position 13, as a hash of its RGB.
class RefreshHashes final : public host::RefreshSink {
 public:
  void OnRefresh(const host::Refresh& r) override {
    if (r.tags.position > 13) return;
    const Rgb rgb = ToRgb(r.pixels, *r.dac);
    hashes.push_back(std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(rgb.data()), rgb.size())));
  }
  std::vector<size_t> hashes;
};

// A video long enough to be encoded in several pieces, joined: every refresh exactly once, in
// order, none lost or doubled where two pieces meet, and the same bytes on one core as on all.
TEST(VideoBytes, APictureInPiecesIsEveryRefreshOnceTheSameOnAnyCores) {
  CoresAllowed cores;
  modwriter::TempDir dir;
  music::KitOptions kit;
  kit.song_path = dir.Write("song.mod", ShortModBytes());
  std::string bytes[2];
  std::vector<size_t> shown;
  for (int run = 0; run < 2; ++run) {
    if (run == 0) cores.OnlyOne();
    host::RecordJob job;
    job.path = (dir.Path() / ("pieces" + std::to_string(run) + ".mp4")).string();
    job.size = "320x200";
    job.quality = "lossless";
    job.range = {0, 13};
    RefreshHashes refreshes;
    const Result result = Record(job, kit, [&](host::ProgramRunner& runner) {
      if (run == 1) runner.display().AddOutput(&refreshes);
    });
    cores.All();
    ASSERT_EQ(result.code, 0) << result.errors;
    bytes[run] = ReadAll(job.path);
    if (run == 1) shown = refreshes.hashes;
  }
  EXPECT_TRUE(bytes[0] == bytes[1]) << "the recordings differ";
  ASSERT_GT(static_cast<int64_t>(shown.size()), host::PiecewiseEncoder::kLongest);
  const fs::path raw = dir.Path() / "frames.rgb";
  host::ChildProcess ffmpeg(
      {"ffmpeg", "-v", "error", "-i", (dir.Path() / "pieces1.mp4").string(), "-map", "0:v",
       "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", raw.string()},
      dir.Path() / "log", false);
  ASSERT_EQ(ffmpeg.Wait(), 0) << ReadAll(dir.Path() / "log");
  const std::string decoded = ReadAll(raw);
  constexpr size_t kFrame = 64000 * 3;
  ASSERT_EQ(decoded.size(), shown.size() * kFrame);
  for (size_t k = 0; k < shown.size(); ++k) {
    ASSERT_EQ(std::hash<std::string_view>{}(std::string_view(decoded).substr(k * kFrame, kFrame)),
              shown[k])
        << "frame " << k;
  }
}

TEST(VideoBytes, TheSameOnOneCoreAsOnAll) {
  CoresAllowed cores;
  if (cores.Count() < 2) GTEST_SKIP() << "one core only";
  modwriter::TempDir dir;
  music::KitOptions kit;
  kit.song_path = dir.Write("song.mod", ShortModBytes());
  for (const char* name : {"x.mp4", "x.mkv", "x.webm"}) {
    SCOPED_TRACE(name);
    std::string bytes[2];
    for (int run = 0; run < 2; ++run) {
      if (run == 0)
        cores.OnlyOne();
      else
        cores.All();
      host::RecordJob job;
      job.path = (dir.Path() / name).string();
      job.range = {3, 3};
      job.overwrite = true;
      const Result result = Record(job, kit);
      ASSERT_EQ(result.code, 0) << result.errors;
      bytes[run] = ReadAll(job.path);
    }
    cores.All();
    EXPECT_FALSE(bytes[0].empty());
    EXPECT_TRUE(bytes[0] == bytes[1]) << "the recordings differ";
  }
}

}  // namespace

namespace {

// The sound of a video decoded to 16-bit samples.
std::string DecodedSound(const fs::path& video) {
  const modwriter::TempDir out;
  const fs::path raw = out.Path() / "sound.raw";
  host::ChildProcess ffmpeg(
      {"ffmpeg", "-v", "error", "-i", video.string(), "-map", "0:a", "-f", "s16le", raw.string()},
      out.Path() / "log", false);
  EXPECT_EQ(ffmpeg.Wait(), 0) << ReadAll(out.Path() / "log");
  return ReadAll(raw);
}

TEST(VideoSound, TheSameAtSixtyFramesAsAtTheRefreshRate) {
  modwriter::TempDir dir;
  music::KitOptions kit;
  kit.song_path = dir.Write("song.mod", ShortModBytes());
  std::string sound[2];
  for (const int fps : {0, 60}) {
    host::RecordJob job;
    job.path = (dir.Path() / ("at" + std::to_string(fps) + ".mkv")).string();
    job.size = "320x200";
    job.quality = "lossless";
    job.frames_per_second = fps;
    job.range = {3, 3};
    const Result result = Record(job, kit);
    ASSERT_EQ(result.code, 0) << result.errors;
    sound[fps == 0 ? 0 : 1] = DecodedSound(job.path);
  }
  EXPECT_GT(sound[0].size(), 44'100u);
  EXPECT_TRUE(sound[0] == sound[1]) << "sizes " << sound[0].size() << " and " << sound[1].size();
}

}  // namespace

namespace {

// A folder at 60 frames a second: the PNGs of the refreshes the rate shows, named and listed in
// the timeline by their refresh numbers.
TEST(FolderAtAFrameRate, HoldsTheRefreshesTheRateShows) {
  modwriter::TempDir dir;
  music::KitOptions kit;
  kit.song_path = dir.Write("song.mod", ShortModBytes());
  host::RecordJob job;
  job.path = (dir.Path() / "frames").string() + "/";
  job.frames_per_second = 60;
  job.range = {3, 3};
  std::vector<int64_t> numbers;
  class Numbers final : public host::RefreshSink {
   public:
    explicit Numbers(std::vector<int64_t>& out) : out_(out) {}
    void OnRefresh(const host::Refresh& r) override {
      if (r.tags.position == 3) out_.push_back(r.number);
    }

   private:
    std::vector<int64_t>& out_;
  } sink(numbers);
  const Result result =
      Record(job, kit, [&](host::ProgramRunner& runner) { runner.display().AddOutput(&sink); });
  ASSERT_EQ(result.code, 0) << result.errors;
  ASSERT_GT(numbers.size(), 60u);
  const auto refreshes = static_cast<int64_t>(numbers.size());
  const int64_t frames =
      (refreshes * platform::kTicksPerRefresh * 60 + platform::kTicksPerSecond - 1) /
      platform::kTicksPerSecond;
  std::vector<int64_t> shown;
  for (int64_t k = 0; k < frames; ++k)
    shown.push_back(numbers[static_cast<size_t>(k * platform::kTicksPerSecond /
                                                (60 * platform::kTicksPerRefresh))]);
  std::vector<int64_t> listed;
  std::istringstream timeline(ReadAll(dir.Path() / "frames" / "timeline.csv"));
  std::string line;
  std::getline(timeline, line);
  while (std::getline(timeline, line)) listed.push_back(std::stoll(line.substr(0, line.find(','))));
  EXPECT_EQ(listed, shown);
  size_t pngs = 0;
  for (const auto& entry : fs::directory_iterator(dir.Path() / "frames"))
    pngs += entry.path().extension() == ".png";
  EXPECT_EQ(pngs, shown.size());
}

}  // namespace
