// A folder recording of a short scripted run: the same bytes every time, and PNGs and timeline
// that show exactly what the display was shown.
#include <png.h>

#include <cstdio>
#include <map>
#include <optional>

#include "host/record/outputs/png_frame_writer.h"
#include "pictures/indexed_png.h"
#include "tests/host/record/record_fixture.h"

namespace {

using namespace record_test;

// Keeps every refresh the recorder is shown, pixels included.
class Keeper final : public host::RefreshSink {
 public:
  struct Kept {
    host::Refresh refresh;
    std::vector<uint8_t> pixels;
    platform::Palette dac;
    std::string scene;
  };
  void OnRefresh(const host::Refresh& r) override {
    kept.push_back({r, {r.pixels, r.pixels + 64000}, *r.dac, r.tags.scene});
  }
  std::vector<Kept> kept;
};

// The pHYs chunk's pixels per unit across and down, read from the file's bytes.
std::pair<uint32_t, uint32_t> PixelsPerUnit(const std::string& png) {
  auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(
        static_cast<uint8_t>(png[at]) << 24 | static_cast<uint8_t>(png[at + 1]) << 16 |
        static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]));
  };
  for (size_t at = 8; at + 8 <= png.size(); at += 12 + be32(at)) {
    if (png.compare(at + 4, 4, "pHYs") == 0) return {be32(at + 8), be32(at + 12)};
  }
  return {0, 0};
}

class FolderRecording : public ::testing::Test {
 protected:
  modwriter::TempDir dir;
};

// Notes the number of the last refresh the machine sampled.
class LastRefresh final : public host::RefreshSink {
 public:
  explicit LastRefresh(int64_t& number) : number_(number) {}
  void OnRefresh(const host::Refresh& r) override { number_ = r.number; }

 private:
  int64_t& number_;
};

host::SessionSettings Pacing(std::optional<double> frames_per_second) {
  host::SessionSettings config;
  config.machine.frames_per_second = frames_per_second;
  return config;
}

// Paced and unpaced alike.
TEST_F(FolderRecording, TwoRecordingsOfTheSameSongAreIdenticalByteForByte) {
  host::RecordJob job;
  job.range = {12, 13};  // a plasma, the flag's end: frames that change every refresh
  for (const std::optional<double> fps : {std::optional<double>{}, std::optional<double>{0.0}}) {
    const fs::path folder = dir.Path() / (fps ? "unpaced" : "paced");
    fs::create_directory(folder);
    for (const char* name : {"a/", "b/"}) {
      job.path = (folder / name).string();
      const Result result = Record(job, ScriptKit(), {}, Pacing(fps));
      ASSERT_EQ(result.code, 0) << result.errors;
    }
    const auto files = Listing(folder / "a");
    ASSERT_EQ(files, Listing(folder / "b"));
    ASSERT_GT(files.size(), 100u);
    for (const std::string& name : files) {
      EXPECT_TRUE(ReadAll(folder / "a" / name) == ReadAll(folder / "b" / name)) << name;
    }
  }
}

// The run ends at the first refresh after the last position recorded, however fast it draws.
TEST_F(FolderRecording, EndsAtOnceWhenTheSongPassesTheLastPositionRecorded) {
  for (const std::optional<double> fps :
       {std::optional<double>{}, std::optional<double>{0.0}, std::optional<double>{35.0}}) {
    SCOPED_TRACE(fps ? std::to_string(*fps) : "paced");
    host::RecordJob job;
    job.path = (dir.Path() / (fps ? std::to_string(*fps) : "paced") / "").string();
    job.range = {std::nullopt, 1};
    int64_t last_sampled = -1;
    LastRefresh last_refresh_sampled(last_sampled);
    const Result result = Record(
        job, ScriptKit(),
        [&](host::ProgramRunner& runner) { runner.display().AddOutput(&last_refresh_sampled); },
        Pacing(fps));
    ASSERT_EQ(result.code, 0);
    EXPECT_EQ(result.errors, "") << "a whole recording, not a stopped one";
    std::istringstream timeline(ReadAll(fs::path(job.path) / "timeline.csv"));
    std::string line, last;
    while (std::getline(timeline, line)) last = line;
    const int64_t last_refresh = std::stoll(last);
    EXPECT_TRUE(last.ends_with(",1,63,CreditsScene")) << last;
    EXPECT_EQ(last_sampled, last_refresh + 1) << "the run ends at the refresh after";
  }
}

TEST_F(FolderRecording, PngsAndTimelineShowEveryRefreshAsTheDisplaySawIt) {
  Keeper keeper;
  host::RecordJob job;
  job.path = (dir.Path() / "rec/").string();
  const Result result = Record(
      job, ScriptKit(), [&](host::ProgramRunner& runner) { runner.display().AddOutput(&keeper); });
  ASSERT_EQ(result.code, 0) << result.errors;
  ASSERT_FALSE(keeper.kept.empty());

  std::istringstream timeline(ReadAll(dir.Path() / "rec" / "timeline.csv"));
  std::string line;
  std::getline(timeline, line);
  EXPECT_EQ(line, "refresh,time,position,row,scene");
  for (size_t i = 0; i < keeper.kept.size(); ++i) {
    const Keeper::Kept& k = keeper.kept[i];
    ASSERT_TRUE(std::getline(timeline, line));
    char expected[160];
    std::snprintf(expected, sizeof expected, "%lld,%.9f,%u,%u,%s",
                  static_cast<long long>(k.refresh.number), platform::ToSeconds(k.refresh.time),
                  k.refresh.tags.position, k.refresh.tags.row, k.scene.c_str());
    ASSERT_EQ(line, expected);
    // Every refresh's picture in full would take long: the first, the last and every 97th.
    if (i != 0 && i + 1 != keeper.kept.size() && i % 97 != 0) continue;
    const fs::path png = dir.Path() / "rec" / host::PngFrameWriter::FileName(k.refresh.number);
    pictures::IndexedImage image;
    ASSERT_EQ(pictures::ReadIndexedPng(png.string(), image), "") << png;
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 200);
    EXPECT_TRUE(image.pixels == k.pixels) << "indices of refresh " << k.refresh.number;
    for (int c = 0; c < 256; ++c) {
      const platform::Rgb6 v = k.dac[c];
      auto widen = [](uint8_t x) { return static_cast<uint8_t>(x << 2 | x >> 4); };
      ASSERT_EQ(image.palette[c], (pictures::Rgb8{widen(v.r), widen(v.g), widen(v.b)}))
          << "colour " << c << " of refresh " << k.refresh.number;
    }
    EXPECT_EQ(PixelsPerUnit(ReadAll(png)), std::make_pair(6u, 5u)) << "pixels 6:5 tall";
  }
  EXPECT_FALSE(std::getline(timeline, line)) << "one line per refresh, no more";
}

// At one frame per refresh a scene lasts as many refreshes as the song gives it: the plasmas
// run from the position the scene before them ends at to their own.
TEST_F(FolderRecording, RefreshesPerSceneFollowTheSongsTiming) {
  host::RecordJob job;
  job.path = (dir.Path() / "rec/").string();
  ASSERT_EQ(Record(job, ScriptKit()).code, 0);
  std::map<std::string, int> count;
  std::istringstream timeline(ReadAll(dir.Path() / "rec" / "timeline.csv"));
  std::string line;
  std::getline(timeline, line);
  while (std::getline(timeline, line)) ++count[line.substr(line.rfind(',') + 1)];

  struct Case {
    const char* scene;
    int from, to;  // the positions it starts and ends at
    int lead_in;   // refreshes between the song reaching `from` and the scene's start
  };
  const Case cases[] = {{"PlasmaScene1", 2, 4, 2},     // after FlashBackground's two retraces
                        {"PlasmaScene2", 12, 14, 64},  // after the 64 steps of the fade
                        {"PlasmaScene3", 14, 16, 0}};
  for (const Case& c : cases) {
    const double refreshes =
        static_cast<double>(ScriptPositionStart(c.to) - ScriptPositionStart(c.from)) /
        platform::kTicksPerRefresh;
    EXPECT_NEAR(count[c.scene], refreshes - c.lead_in, 2.0) << c.scene;
  }
  EXPECT_EQ(count["FadeToWhite"], 64);
}

}  // namespace
