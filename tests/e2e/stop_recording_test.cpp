// A recording stopped by Ctrl+C or SIGTERM: exit code 130 or 143, one line saying what was
// kept, and what was kept is a whole recording: a WAV whose sizes are right, a video ffprobe
// reads to its end, a folder with its timeline.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/e2e/child_process.h"
#include "tests/support/mod_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct StopCase {
  const char* name;
  const char* target;
  const char* record_from;  // "" for the whole run
  int signal;
  std::chrono::milliseconds after;
  const char* line_start;  // the one line begins so
  bool kept;
};
void PrintTo(const StopCase& c, std::ostream* out) {
  *out << c.name;
}

class StoppedRecording : public ::testing::TestWithParam<StopCase> {
 protected:
  modwriter::TempDir dir;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// What ffprobe says of a file's streams: "video,audio" for a good video with sound.
std::string ProbeStreams(const fs::path& path) {
  const std::string command =
      "ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" + path.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "no ffprobe";
  std::string out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  for (char& c : out) c = c == '\n' ? ',' : c;
  if (!out.empty()) out.pop_back();
  return out;
}

TEST_P(StoppedRecording, KeepsAWholeRecordingOrNothingAndSaysWhich) {
  const StopCase& c = GetParam();
  // 128 positions at the slowest speed and tempo, five hours before the song starts over: the
  // first scene waits minutes for its position.
  modwriter::ModSong long_song;
  long_song.orders.assign(128, 0);
  long_song.FillWithNotes();
  long_song.At(0, 0, 1) = {0, 0, modwriter::kSpeedOrTempo, 31};
  long_song.At(0, 0, 2) = {0, 0, modwriter::kSpeedOrTempo, 32};
  const std::string song = dir.Write("long.mod", long_song.Bytes());
  fs::create_directory(dir.Path() / "run");
  std::vector<std::string> args = {VILKUSET_PROGRAM, "--song", song, "--record", c.target};
  if (*c.record_from != '\0') args.insert(args.end(), {"--record-from", c.record_from});
  e2e::ChildProcess program(args, {}, dir.Path() / "run", dir.Path() / "errors.txt");
  // The recording has begun once its first file is there (after the walk through the song,
  // which a stop would end with nothing recorded).
  for (int waited = 0; waited < 1000 && fs::is_empty(dir.Path() / "run"); ++waited)
    std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(c.after);
  program.Signal(c.signal);
  const auto ending = program.Wait(10s);
  ASSERT_TRUE(ending) << "still running 10 s after the signal";
  EXPECT_EQ(ending->code, 128 + c.signal);
  const auto lines = e2e::Lines(dir.Path() / "errors.txt");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind(c.line_start, 0), 0u) << lines[0];

  const auto left = fs::directory_iterator(dir.Path() / "run");
  const auto count = std::distance(left, fs::directory_iterator());
  EXPECT_EQ(count, c.kept ? 1 : 0) << "the recording alone, no staged files";
  if (!c.kept) return;
  const fs::path out = dir.Path() / "run" / c.target;
  const std::string target = c.target;
  if (target.ends_with(".wav")) {
    // A song this long keeps room in the header to grow past 4 GiB: the samples' chunk is
    // found, not assumed at its usual place.
    const std::string bytes = ReadAll(out);
    const size_t data = bytes.find("data");
    ASSERT_LT(data, 100u);
    EXPECT_EQ(U32At(bytes, 4), bytes.size() - 8) << "RIFF size";
    EXPECT_EQ(U32At(bytes, data + 4), bytes.size() - data - 8) << "data size";
  } else if (target.ends_with(".mp4")) {
    EXPECT_EQ(ProbeStreams(out), "video,audio,data") << "the picture, the sound, the chapters";
  } else {
    EXPECT_TRUE(fs::exists(out / "timeline.csv"));
    EXPECT_TRUE(fs::exists(out / "audio.wav"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StoppedRecording,
                         ::testing::Values(StopCase{"WavByCtrlC", "x.wav", "", SIGINT, 300ms,
                                                    "vilkuset: stopped; x.wav holds the", true},
                                           StopCase{"VideoByTerm", "x.mp4", "", SIGTERM, 1500ms,
                                                    "vilkuset: stopped; x.mp4 holds the", true},
                                           StopCase{"FolderByTerm", "frames/", "", SIGTERM, 300ms,
                                                    "vilkuset: stopped; frames/ holds the", true},
                                           StopCase{"NothingInRangeYet", "x.mp4", "120", SIGINT,
                                                    50ms, "vilkuset: stopped; nothing", false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
