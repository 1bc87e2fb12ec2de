// What the program says when it cannot do what it is asked, and with which exit code: one line
// that starts with "vilkuset: ", from any working folder, whatever the other options.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/child_process.h"
#include "tests/e2e/virtual_display.h"
#include "tests/support/mod_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Case {
  const char* name;
  std::vector<std::string> args;  // after the program; "{alone}" is a copy of it with no song
  int code;
  std::string line;  // the first line on standard error, or its beginning when `prefix`
  bool prefix = false;
  bool window = false;  // on a virtual X server
};
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class Messages : public ::testing::TestWithParam<Case> {
 protected:
  modwriter::TempDir dir_;
};

TEST_P(Messages, OneLineAndItsExitCode) {
  const Case& c = GetParam();
  // Run from a folder of its own, away from the program and its song.
  const fs::path run = dir_.Path() / "run";
  fs::create_directories(run);
  fs::create_directories(dir_.Path() / "alone");
  fs::create_directories(dir_.Path() / "no-data");
  std::vector<std::string> args{VILKUSET_PROGRAM};
  for (const std::string& arg : c.args) args.push_back(arg);
  if (args[1] == "{alone}") {
    // The program without its song beside it, and no data folder that holds one.
    const fs::path alone = dir_.Path() / "alone" / "vilkuset";
    fs::copy_file(VILKUSET_PROGRAM, alone);
    args.erase(args.begin() + 1);
    args[0] = alone.string();
  }
  std::vector<std::string> env{"XDG_DATA_DIRS=" + (dir_.Path() / "no-data").string(),
                               "PULSE_SERVER=unix:" + (dir_.Path() / "no-server").string(),
                               "SDL_AUDIODRIVER=vilkuset-no-such-driver"};
  std::optional<e2e::VirtualDisplay> x;
  if (c.window) {
    x.emplace();
    if (x->Name().empty()) GTEST_SKIP() << "Xvfb did not start";
    env.push_back("DISPLAY=" + x->Name());
    // For an AddressSanitizer build of the program: the window's system libraries' own leaks.
    env.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" +
                  std::string(VILKUSET_LSAN_SUPPRESSIONS));
  }
  e2e::ChildProcess program(args, env, run, dir_.Path() / "errors.txt");
  const auto ending = program.Wait(10s);
  ASSERT_TRUE(ending) << "still running after 10 s";
  EXPECT_EQ(ending->code, c.code);
  const std::vector<std::string> lines = e2e::Lines(dir_.Path() / "errors.txt");
  ASSERT_FALSE(lines.empty());
  std::string expected = c.line;
  if (const size_t at = expected.find("{dir}"); at != std::string::npos)
    expected.replace(at, 5, dir_.Path().string());
  if (c.prefix) {
    EXPECT_TRUE(lines.front().starts_with(expected)) << lines.front();
  } else {
    EXPECT_EQ(lines.front(), expected);
  }
  if (c.code == 1) {
    EXPECT_EQ(lines.size(), 1u) << "one line";
  }
  // A bad option's line may be followed by the usage (no message of its own).
  if (c.code != 2) {
    for (const std::string& line : lines) EXPECT_TRUE(line.starts_with("vilkuset: ")) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Messages,
    ::testing::Values(
        Case{"ScaleOutOfRange", {"--scale", "99"}, 2, "vilkuset: --scale", true},
        Case{"UnknownSound", {"--sound", "loud"}, 2, "vilkuset: --sound", true},
        Case{"UnknownOption", {"--colour"}, 2, "vilkuset: ", true},
        Case{"RecordingOnlyWithoutRecord",
             {"--record-to", "3"},
             2,
             "vilkuset: --record-to is for recordings; give --record PATH too"},
        Case{"OverwriteWithoutRecord",
             {"--overwrite"},
             2,
             "vilkuset: --overwrite is for recordings; give --record PATH too"},
        Case{"SongFoundFromAnotherFolder",
             {"--record", "x.wav", "--record-seconds", "0.1"},
             0,
             "vilkuset: stopped at the --record-seconds limit; recorded 0:00"},
        Case{"MissingSongOption",
             {"--song", "missing.mod", "--record", "x.wav"},
             1,
             "vilkuset: MIDAS Error: File does not exist (missing.mod)"},
        Case{"NoSongBesideTheProgram",
             {"{alone}", "--record", "x.wav"},
             1,
             "vilkuset: MIDAS Error: File does not exist (vilkuset.mod; also looked in "
             "{dir}/alone, ",
             true},
        Case{"NoSongToList",
             {"{alone}", "--list-positions"},
             1,
             "vilkuset: the song cannot be read, so the start times are left out",
             true},
        Case{"HostSoundWithoutADevice",
             {"--sound", "host", "--display", "window"},
             1,
             "vilkuset: MIDAS Error: Sound Device hardware failure",
             false,
             true},
        Case{"HostSoundWithoutADeviceAfterAStart",
             {"--sound", "host", "--start", "2", "--display", "window"},
             1,
             "vilkuset: MIDAS Error: Sound Device hardware failure",
             false,
             true}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
