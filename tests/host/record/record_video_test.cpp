// Video files through ffmpeg, checked with ffprobe: the refresh rate exactly, every written
// refresh one frame (or the frames of the rate asked for), the size asked for, shown at 4:3, and
// sound as long as the picture.
#include "host/record/outputs/frame_rate_output.h"
#include "host/record/recorder.h"
#include "tests/host/record/record_fixture.h"

namespace {

using namespace record_test;

// "a:b" as a / b; 0 when it is not one.
double Ratio(const std::string& text) {
  // "N/A" has no colon, so it gives 0 and fails the check against the expected shape; "5:6" gives
  // 0.833.
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return 0;
  return std::stod(text.substr(0, colon)) / std::stod(text.substr(colon + 1));
}

// Watches the very run being recorded, so the expected frame count comes from that run and not
// from a fixed number.
class Counter final : public host::RefreshSink {
 public:
  void OnRefresh(const host::Refresh& r) override {
    // These bounds repeat the {3, 3} range of the cases below; a case with another range needs
    // them changed as well.
    if (r.tags.position >= 3 && r.tags.position <= 3) ++in_range;
    last = r.number;
  }
  int64_t in_range = 0, last = 0;
};

struct Case {
  const char* name;
  const char* size;
  host::PositionRange range;
  const char* expect_size;
  double expect_pixel_shape;  // a pixel's width over its height
  int fps;                    // asked for; 0 for the default
  const char* rate;           // ffprobe's; "": the refresh rate
};

class VideoRecording : public ::testing::TestWithParam<Case> {};

TEST_P(VideoRecording, FfprobeFindsTheRefreshRateEveryFrameTheSizeAndTheSound) {
  const Case& c = GetParam();
  modwriter::TempDir dir;
  music::KitOptions kit;
  kit.song_path = dir.Write("song.mod", ShortModBytes());
  host::RecordJob job;
  job.path = (dir.Path() / c.name).string();
  job.size = c.size;
  job.range = c.range;
  job.frames_per_second = c.fps;
  Counter counter;
  const Result result =
      Record(job, kit, [&](host::ProgramRunner& runner) { runner.display().AddOutput(&counter); });
  ASSERT_EQ(result.code, 0) << result.errors;
  // With a range the file holds the refreshes counted inside it. Without one it holds the whole
  // run, and numbers begin at 0: a last number of 99 means 100 refreshes.
  const int64_t refreshes = c.range.from ? counter.in_range : counter.last + 1;
  // part.webm asks for no rate yet expects 60/1, so its frames are counted at 60 a second; c.fps
  // alone would expect one a refresh, about 70 a second.
  const int fps = std::string(c.rate) == "60/1" ? 60 : c.fps;
  const int64_t frames = fps == 0 ? refreshes : host::FramesBefore(refreshes, fps);

  auto video = Probe(job.path, "v");
  if (*c.rate != 0) {
    EXPECT_EQ(video["r_frame_rate"], c.rate);
  } else if (std::string(c.name).ends_with(".mp4")) {
    EXPECT_EQ(video["r_frame_rate"], "125875/1796") << "25175000/359200 in lowest terms";
  } else {  // Matroska keeps times in milliseconds: the rate as near as that allows
    const std::string rate = video["r_frame_rate"];
    const size_t slash = rate.find('/');
    ASSERT_NE(slash, std::string::npos) << rate;
    EXPECT_NEAR(std::stod(rate.substr(0, slash)) / std::stod(rate.substr(slash + 1)),
                25175000.0 / 359200, 1e-3);
  }
  EXPECT_EQ(video["nb_read_frames"], std::to_string(frames));
  EXPECT_EQ(video["width"] + "x" + video["height"], c.expect_size);
  // 640x400 is 1.6 times as wide as high, so filling 4:3 takes pixels of (4/3) / 1.6 = 5/6.
  // 1440x1080 is 4:3 already and gives 1.
  EXPECT_NEAR(Ratio(video["sample_aspect_ratio"]), c.expect_pixel_shape, 0.005);
  EXPECT_NEAR(Ratio(video["display_aspect_ratio"]), 4.0 / 3, 0.005);
  auto audio = Probe(job.path, "a");
  ASSERT_EQ(audio.count("codec_type"), 1u) << "a sound stream";
  // Taken from refreshes, not frames, so the same length is expected whatever frame rate was asked
  // for.
  const double seconds =
      static_cast<double>(refreshes) * platform::kTicksPerRefresh / platform::kTicksPerSecond;
  // Stays 0 when ffprobe reports neither form of duration, which then fails the comparison with
  // the picture's length.
  double duration = 0;
  if (audio.count("duration") && audio["duration"] != "N/A") {
    duration = std::stod(audio["duration"]);
  } else if (audio.count("TAG:DURATION")) {  // H:MM:SS.fraction
    const std::string t = audio["TAG:DURATION"];
    // "0:01:02.5" splits at its first and last colons into 0, 01 and 02.5: 62.5 seconds.
    duration = std::stod(t.substr(0, t.find(':'))) * 3600 +
               std::stod(t.substr(t.find(':') + 1, 2)) * 60 + std::stod(t.substr(t.rfind(':') + 1));
  }
  EXPECT_NEAR(duration, seconds, 0.03);
  // Sorted because the video's name can fall on either side: part.mkv comes before song.mod,
  // whole.mp4 after it.
  std::vector<std::string> expected = {c.name, "song.mod"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(dir.Path()), expected) << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(
    Files, VideoRecording,
    ::testing::Values(Case{"whole.mp4", "160x120", {}, "160x120", 1.0, 0, ""},
                      Case{"part.mkv", "", {3, 3}, "640x400", 5.0 / 6, 0, ""},
                      Case{"sixty.mp4", "", {3, 3}, "640x400", 5.0 / 6, 60, "60/1"},
                      Case{"thirty.mkv", "1440x1080", {3, 3}, "1440x1080", 1.0, 30, "30/1"},
                      Case{"part.webm", "", {3, 3}, "640x480", 1.0, 0, "60/1"}),
    [](const auto& test) {
      // GoogleTest takes no dots in a parameter's name, so whole.mp4 runs as whole_mp4.
      std::string name = test.param.name;
      std::replace(name.begin(), name.end(), '.', '_');
      return name;
    });

}  // namespace
