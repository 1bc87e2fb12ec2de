// A recording stopped from outside (a signal powers the machine off) keeps what was written so
// far as a whole recording and says so, or removes it and says that; a program that fails
// leaves no recording at all.
#include <csignal>
#include <cstring>
#include <optional>
#include <thread>

#include "tests/host/record/record_fixture.h"

namespace {

using namespace record_test;

// Stops the run at a given refresh as Ctrl+C does: the runner's signal watcher asks the same.
class PowerCut final : public host::RefreshSink {
 public:
  PowerCut(host::ProgramRunner& runner, int64_t at) : runner_(runner), at_(at) {}
  void OnRefresh(const host::Refresh& r) override {
    if (r.number == at_) runner_.RequestStop(SIGINT);
  }

 private:
  host::ProgramRunner& runner_;
  int64_t at_;
};

constexpr int kSignalCode = 130;

struct StopCase {
  const char* name;
  const char* path;
  host::PositionRange range;
  const char* song;  // "script", or "bad" for a file that is no module
  int64_t cut_at;    // refresh at which the power goes; -1 never
  int code;
  const char* message;  // a part of the one line on errors; "" for none
  bool kept;            // a recording is left at `path`
};
void PrintTo(const StopCase& c, std::ostream* out) {
  *out << c.name;
}

class StoppedRecording : public ::testing::TestWithParam<StopCase> {
 protected:
  modwriter::TempDir dir;
};

uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

TEST_P(StoppedRecording, KeepsOrRemovesAndSaysWhich) {
  const StopCase& c = GetParam();
  host::RecordJob job;
  job.path = (dir.Path() / c.path).string();
  job.range = c.range;
  music::KitOptions kit = ScriptKit();
  if (std::string(c.song) == "bad") {
    kit.script.reset();
    kit.song_path = dir.Write("bad.mod", {1, 2, 3});
  }
  std::ostringstream console;  // the program's own error line; not the recorder's
  std::optional<PowerCut> cut;
  const Result result = Record(job, kit, [&](host::ProgramRunner& runner) {
    runner.machine().SetConsole(&console);
    runner.display().AddOutput(&cut.emplace(runner, c.cut_at));
  });
  EXPECT_EQ(result.code, c.code);
  const size_t lines = std::count(result.errors.begin(), result.errors.end(), '\n');
  if (*c.message == '\0') {
    EXPECT_EQ(result.errors, "");
  } else {
    EXPECT_EQ(lines, 1u) << result.errors;
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
  }
  const std::vector<std::string> left = Listing(dir.Path());
  const bool has_bad = std::string(c.song) == "bad";
  EXPECT_EQ(left.size(), (c.kept ? 1u : 0u) + (has_bad ? 1u : 0u)) << "no staged files left";
  if (!c.kept) return;
  const fs::path out = dir.Path() / c.path;
  if (fs::is_directory(out)) {
    // One PNG per refresh written, and a timeline line for each.
    const std::string timeline = ReadAll(out / "timeline.csv");
    const auto rows = std::count(timeline.begin(), timeline.end(), '\n') - 1;
    EXPECT_EQ(static_cast<size_t>(rows) + 2, Listing(out).size());
    std::ostringstream said;
    said << "holds the " << rows << " refreshes";
    EXPECT_NE(result.errors.find(said.str()), std::string::npos) << result.errors;
  } else if (out.extension() == ".mp4") {
    // ffmpeg's whole file, not its parts: it begins with its type box.
    EXPECT_EQ(ReadAll(out).substr(4, 4), "ftyp");
  } else {
    // A WAV whose header sizes match what is in the file.
    const std::string bytes = ReadAll(out);
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(U32At(bytes, 4), bytes.size() - 8) << "RIFF size";
    EXPECT_EQ(U32At(bytes, 40), bytes.size() - 44) << "data size";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoppedRecording,
    ::testing::Values(
        StopCase{"WavKept", "x.wav", {}, "script", 300, kSignalCode, "x.wav holds the", true},
        StopCase{"FolderKept", "frames/", {}, "script", 40, kSignalCode, "frames/ holds the", true},
        StopCase{"VideoKept", "x.mp4", {}, "script", 100, kSignalCode, "x.mp4 holds the", true},
        StopCase{"NothingYetInRange",
                 "x.wav",
                 {3, 4},
                 "script",
                 300,
                 kSignalCode,
                 "stopped; nothing kept",
                 false},
        StopCase{"ProgramFails", "x.wav", {}, "bad", -1, 1, "", false}),
    [](const auto& test) { return std::string(test.param.name); });

// Ctrl+C while the encoder takes nothing: the write waiting on it gives up at once, and the
// recording ends with nothing kept once the encoder has shown it will not finish either.
TEST(StoppedRecording, HungEncoderLetsTheStopThrough) {
  modwriter::TempDir dir;
  const std::string hung = dir.Write("hung.sh", {});
  std::ofstream(hung) << "#!/bin/sh\nexec sleep 600\n";
  fs::permissions(hung, fs::perms::owner_all);
  host::RecordJob job;
  job.path = (dir.Path() / "x.mp4").string();
  job.ffmpeg = hung;
  job.stall_limit = std::chrono::seconds(1);
  std::thread stopper;
  const Result result = Record(job, ScriptKit(), [&](host::ProgramRunner& runner) {
    stopper = std::thread([&runner] {
      // Once the encoder's pipe is full, the program's thread waits in a write.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      runner.RequestStop(SIGINT);
    });
  });
  stopper.join();
  EXPECT_EQ(result.code, kSignalCode);
  EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
  EXPECT_NE(result.errors.find("stopped; nothing kept"), std::string::npos) << result.errors;
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"hung.sh"});
}

// Ctrl+C while the song is walked through ahead of the recording (a long song takes a while):
// the run stops there, before anything is written.
TEST(StoppedRecording, DuringTheWalkThroughTheSong) {
  modwriter::TempDir dir;
  music::KitOptions kit;
  kit.song_path = dir.Write("song.mod", ShortModBytes());
  host::RecordJob job;
  job.path = (dir.Path() / "x.wav").string();
  // Blocked, as the runner blocks it, and waiting: as if it came during the walk.
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &interrupt, &before);
  raise(SIGINT);
  const Result result = Record(job, kit);
  const timespec none{0, 0};
  EXPECT_EQ(sigtimedwait(&interrupt, nullptr, &none), SIGINT) << "still there for the runner";
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  EXPECT_EQ(result.code, kSignalCode);
  EXPECT_EQ(result.errors, "vilkuset: stopped; nothing recorded\n");
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"song.mod"});
}

}  // namespace
