// What the program says when it cannot do what it is asked, and with which exit code: one line
// that starts with "vilkuset: ", from any working folder, whatever the other options. Exit code
// 2 for what is wrong in the command line whatever the file system holds (a bad value, options
// that do nothing together), 1 for what the machine refused (a file, a folder, room, a device).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
  // What the file-system cases find in the working folder.
  fs::create_directories(run / "full");
  std::ofstream(run / "full" / "keep.txt") << "kept\n";
  fs::create_directories(run / "folder.wav");
  std::ofstream(run / "existing.wav") << "kept\n";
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
  if (c.code != 0) {
    EXPECT_EQ(lines.size(), 1u) << "one line";
  }
  for (const std::string& line : lines) EXPECT_TRUE(line.starts_with("vilkuset: ")) << line;
  EXPECT_EQ(e2e::Lines(run / "existing.wav"), std::vector<std::string>{"kept"});
  EXPECT_EQ(e2e::Lines(run / "full" / "keep.txt"), std::vector<std::string>{"kept"});
}

// Every option's bad values, in the program's words: the option, what it takes, the value.
INSTANTIATE_TEST_SUITE_P(
    BadValues, Messages,
    ::testing::Values(
        Case{"ScaleNotANumber",
             {"--scale", "abc"},
             2,
             "vilkuset: --scale must be a whole number from 1 to 12, not 'abc'"},
        Case{"ScaleNotWhole",
             {"--scale", "2.5"},
             2,
             "vilkuset: --scale must be a whole number from 1 to 12, not '2.5'"},
        Case{"ScaleTooLarge",
             {"--scale", "13"},
             2,
             "vilkuset: --scale must be a whole number from 1 to 12, not '13'"},
        Case{"FpsNegative",
             {"--fps", "-1"},
             2,
             "vilkuset: --fps must be a number from 0 to 100000, not '-1'"},
        Case{"FpsNotANumber",
             {"--fps", "nan"},
             2,
             "vilkuset: --fps must be a number from 0 to 100000, not 'nan'"},
        Case{"HeapWithAUnit",
             {"--heap", "2G"},
             2,
             "vilkuset: --heap must be a whole number of bytes from 0 to 1073741824, not '2G'"},
        Case{"SoundUnknown",
             {"--sound", "loud"},
             2,
             "vilkuset: --sound must be auto, host or none, not 'loud'"},
        Case{"DisplayUnknown",
             {"--display", "tv"},
             2,
             "vilkuset: --display must be auto, window or terminal, not 'tv'"},
        Case{"TerminalGraphicsUnknown",
             {"--terminal-graphics", "ascii"},
             2,
             "vilkuset: --terminal-graphics must be auto, kitty, sixel or blocks, not 'ascii'"},
        Case{"PresentUnknown",
             {"--present", "vsync"},
             2,
             "vilkuset: --present must be auto, display or source, not 'vsync'"},
        Case{"VgaRateUnknown",
             {"--vga-rate", "60"},
             2,
             "vilkuset: --vga-rate must be vga or host, not '60'"},
        Case{"StartPastTheLastPosition",
             {"--start", "27"},
             2,
             "vilkuset: --start must be a song position from 0 to 26, not '27'"},
        Case{"RecordFromNotANumber",
             {"--record-from", "x", "--record", "a.wav"},
             2,
             "vilkuset: --record-from must be a song position from 0 to 255, not 'x'"},
        Case{"RecordToTooLarge",
             {"--record-to", "256", "--record", "a.wav"},
             2,
             "vilkuset: --record-to must be a song position from 0 to 255, not '256'"},
        Case{"RecordSecondsZero",
             {"--record-seconds", "0", "--record", "a.wav"},
             2,
             "vilkuset: --record-seconds must be a number of seconds above 0, up to 10000000, "
             "not '0'"},
        Case{"RecordSizeOdd",
             {"--record-size", "7x7", "--record", "a.mp4"},
             2,
             "vilkuset: --record-size must be WIDTHxHEIGHT, both even, from 2 to 8192 (for "
             "example 1600x1200), not '7x7'"},
        Case{"RecordFpsUnknown",
             {"--record-fps", "25", "--record", "a.mp4"},
             2,
             "vilkuset: --record-fps must be 30, 50 or 60, not '25'"},
        Case{"RecordQualityUnknown",
             {"--record-quality", "best", "--record", "a.mkv"},
             2,
             "vilkuset: --record-quality must be lossless, high or normal, not 'best'"},
        Case{"RecordAudioRateUnknown",
             {"--record-audio-rate", "8000", "--record", "a.wav"},
             2,
             "vilkuset: --record-audio-rate must be 44100 or 48000, not '8000'"},
        Case{"RecordKindUnknown",
             {"--record", "a.txt"},
             2,
             "vilkuset: cannot tell what to record into a.txt: give a folder (ending in /), a "
             ".wav, .mp4, .mkv or .webm file"},
        Case{"RecordEmpty", {"--record="}, 2, "vilkuset: --record needs a PATH"},
        Case{"RecordRoot",
             {"--record", "/"},
             2,
             "vilkuset: will not record into /, the root folder"},
        Case{"ValueMissing", {"--scale"}, 2, "vilkuset: --scale needs a whole number from 1 to 12"},
        Case{"GivenTwice",
             {"--scale", "2", "--scale", "3"},
             2,
             "vilkuset: --scale is given more than once; give it once"},
        Case{"NoSuchOption",
             {"--colour"},
             2,
             "vilkuset: there is no option '--colour' (see --help)"},
        Case{"NotAnOption",
             {"song.mod"},
             2,
             "vilkuset: takes options only, not 'song.mod' (a song to play is --song FILE, a "
             "recording --record PATH; see --help)"},
        Case{
            "LongValueCut",
            {"--sound", std::string(5000, 'x')},
            2,
            "vilkuset: --sound must be auto, host or none, not '" + std::string(80, 'x') + "...'"}),
    [](const auto& test) { return std::string(test.param.name); });

// Options that do nothing together: exit code 2, whatever the file system holds.
INSTANTIATE_TEST_SUITE_P(
    Conflicts, Messages,
    ::testing::Values(
        Case{"ListingAndRecording",
             {"--list-positions", "--record", "a.wav"},
             2,
             "vilkuset: --record does nothing with --list-positions, which prints the song's "
             "positions and ends"},
        Case{"ListingAndGentle",
             {"--list-positions", "--gentle"},
             2,
             "vilkuset: --gentle does nothing with --list-positions, which prints the song's "
             "positions and ends"},
        Case{"WindowSizeInARecording",
             {"--record", "a.mp4", "--scale", "2"},
             2,
             "vilkuset: --scale is for the window, not for a recording (--record)"},
        Case{"DisplayInARecording",
             {"--record", "a.mp4", "--display", "window"},
             2,
             "vilkuset: --display is for playing, not for a recording (--record)"},
        Case{"FullScreenInTheTerminal",
             {"--display", "terminal", "--fullscreen"},
             2,
             "vilkuset: --fullscreen is for the window, not for --display terminal"},
        Case{"TerminalGraphicsInTheWindow",
             {"--display", "window", "--terminal-graphics", "sixel"},
             2,
             "vilkuset: --terminal-graphics is for the terminal, not for --display window"},
        Case{"StartAndRecordFrom",
             {"--start", "2", "--record-from", "3", "--record", "a.wav"},
             2,
             "vilkuset: --start and --record-from both say where a recording begins; give one"},
        Case{"RangeBackwards",
             {"--record-from", "5", "--record-to", "3", "--record", "a.wav"},
             2,
             "vilkuset: --record-from is after --record-to"},
        Case{"FrameRateOfAWav",
             {"--record-fps", "30", "--record", "a.wav"},
             2,
             "vilkuset: --record-fps is for videos and folders"},
        Case{"QualityOfAWav",
             {"--record-quality", "high", "--record", "a.wav"},
             2,
             "vilkuset: --record-quality is for video files only"},
        // The command line is judged first: that a folder has the name changes nothing.
        Case{"SizeOfAWavWhereAFolderIs",
             {"--record-size", "640x480", "--record", "folder.wav"},
             2,
             "vilkuset: --record-size is for video files only"},
        Case{"WebmNotFourByThree",
             {"--record-size", "640x400", "--record", "a.webm"},
             2,
             "vilkuset: a WebM video is 4:3 with square pixels: give --record-size 640x480, "
             "1440x1080 or another 4:3 size"}),
    [](const auto& test) { return std::string(test.param.name); });

// What the machine refused: exit code 1, and nothing that was there touched.
INSTANTIATE_TEST_SUITE_P(
    Refusals, Messages,
    ::testing::Values(
        Case{"FolderNotEmpty",
             {"--record", "full/"},
             1,
             "vilkuset: the folder full/ is not empty; give --overwrite to record into it"},
        Case{"FolderNamedLikeAFile",
             {"--record", "folder.wav"},
             1,
             "vilkuset: folder.wav is a folder; give folder.wav/ to record frames into it"},
        Case{"FileExists",
             {"--record", "existing.wav"},
             1,
             "vilkuset: existing.wav exists; give --overwrite to replace it"},
        Case{"RootByAnotherName",
             {"--record",
              [] {
                std::string up;
                for (int i = 0; i < 40; ++i) up += "../";
                return up;
              }()},
             1,
             "vilkuset: will not record into ../",
             true},
        Case{"AFolderThatHoldsNoFiles",
             {"--record", "/proc/a.wav"},
             1,
             "vilkuset: cannot write into /proc (",
             true},
        Case{"SongIsAFolder",
             {"--song", "full", "--record", "a.wav"},
             1,
             "vilkuset: MIDAS Error: Unable to open file (full)"}),
    [](const auto& test) { return std::string(test.param.name); });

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
