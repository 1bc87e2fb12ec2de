// The room check against what recordings really take at their largest moment (a video's two
// encoded parts and the file made of them, weighed as the mux starts): never less, and within
// one and a half times, for short spans of the heavy scenes in every encoder and for the whole
// song where that is quick. On the presentation's own song; the program's own estimate is read
// from its refusal when no room is left.
#include <cstdlib>
#include <fstream>

#include "tests/host/record/record_fixture.h"

namespace {

using namespace record_test;

struct Span {
  const char* target;
  const char* quality;  // "" for the default
  int from;             // song position
  double seconds;       // 0: to the end
  bool inside = false;  // the inside view beside the picture
};
void PrintTo(const Span& c, std::ostream* out) {
  *out << c.target << " " << c.quality << " from " << c.from << " for " << c.seconds << " s"
       << (c.inside ? " with the inside view" : "");
}

// An ffmpeg that weighs what the recording holds in its folder as the parts are put together
// (the encoded picture, in one part or in pieces, and the sound), into `parts`, then runs
// ffmpeg.
std::string WeighingFfmpeg(const modwriter::TempDir& dir) {
  const std::string path = dir.Write("ffmpeg.sh", {});
  const std::string folder = dir.Path().string();
  std::ofstream(path) << "#!/bin/sh\ncase \"$*\" in *-map_chapters*)\n  total=0\n"
                         "  for f in '"
                      << folder << "'/.* '" << folder
                      << "'/*; do\n"
                         "    case \"${f##*/}\" in ffmpeg.sh|parts) continue;; esac\n"
                         "    [ -f \"$f\" ] && total=$((total + $(stat -c %s \"$f\")))\n"
                         "  done\n"
                         "  echo $total > '"
                      << folder << "/parts';;\nesac\nexec ffmpeg \"$@\"\n";
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

uintmax_t BytesIn(const fs::path& path) {
  if (!fs::is_directory(path)) return fs::file_size(path);
  uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(path)) total += entry.file_size();
  return total;
}

class RoomEstimate : public ::testing::TestWithParam<Span> {};

TEST_P(RoomEstimate, NeverUnderAndWithinHalfAgainOfThePeak) {
  const Span& c = GetParam();
  if (std::system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "no ffmpeg";
  modwriter::TempDir dir;
  music::KitOptions kit;
  kit.song_path = VILKUSET_SONG;
  host::RecordJob job;
  job.path = (dir.Path() / c.target).string();
  job.quality = c.quality;
  job.range.from = c.from;
  if (c.seconds > 0) job.seconds = c.seconds;
  job.inside = c.inside;
  job.ffmpeg = WeighingFfmpeg(dir);

  job.free_space = [](const fs::path&) { return std::optional<uintmax_t>(0); };
  const Result refused = Record(job, kit);
  const size_t about = refused.errors.find("it needs about ");
  ASSERT_NE(about, std::string::npos) << refused.errors;
  const double estimate = std::stod(refused.errors.substr(about + 15)) * 1e6;

  job.free_space = host::FreeSpaceOf;
  const Result written = Record(job, kit);
  ASSERT_EQ(written.code, 0) << written.errors;
  uintmax_t peak = BytesIn(job.path);
  if (fs::exists(dir.Path() / "parts")) peak += std::stoull(ReadAll(dir.Path() / "parts"));
  // The estimate is said to 0.1 MB below 10 MB and to 1 MB above.
  const double said = estimate < 10e6 ? 0.05e6 : 0.5e6;
  EXPECT_GE(estimate + said, static_cast<double>(peak)) << "never under";
  EXPECT_LE(estimate - said, 1.5 * static_cast<double>(peak)) << "within 1.5 times";
}

INSTANTIATE_TEST_SUITE_P(
    Spans, RoomEstimate,
    ::testing::Values(
        // The heaviest seconds: the pattern at 16, the plasmas at 2, 12 and 14.
        Span{"x.webm", "", 16, 5}, Span{"x.mp4", "lossless", 16, 5}, Span{"x.mp4", "", 16, 5},
        Span{"x.webm", "high", 12, 3}, Span{"x.mkv", "lossless", 2, 3},
        Span{"x.webm", "lossless", 14, 2}, Span{"x.mp4", "high", 2, 3}, Span{"frames/", "", 14, 3},
        Span{"x.mp4", "", 17, 3},
        // The whole song, where it is quick; the videos' whole songs are measured by
        // scripts/measure-record-room (within 1.21 times for every encoder).
        Span{"x.wav", "", 0, 0},
        // With the inside view beside the picture: a wider video, a panel PNG beside each frame.
        Span{"x.mp4", "", 16, 5, true}, Span{"x.mp4", "", 20, 5, true},
        Span{"x.mp4", "lossless", 14, 3, true}, Span{"x.mkv", "lossless", 22, 3, true},
        Span{"x.webm", "", 12, 3, true}, Span{"frames/", "", 20, 3, true}),
    [](const auto& test) {
      std::string name = std::string(test.param.target) + test.param.quality +
                         std::to_string(test.param.from) + (test.param.inside ? "inside" : "");
      std::erase_if(name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
      return name;
    });

}  // namespace
