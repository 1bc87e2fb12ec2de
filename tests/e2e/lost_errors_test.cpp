// Standard error that takes nothing (a pipe whose reader has gone, a full device): the program
// says its last line into the void, and still ends as it would have, its recording whole and
// nothing staged left beside it. Standard output that takes nothing is a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/child_process.h"
#include "tests/support/mod_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct LostErrors {
  const char* name;
  const char* redirect;  // how the shell sends the program's standard error away
};
void PrintTo(const LostErrors& c, std::ostream* out) {
  *out << c.name;
}

class LostErrorLine : public ::testing::TestWithParam<LostErrors> {
 protected:
  modwriter::TempDir dir;
};

TEST_P(LostErrorLine, ChangesNoExitCodeAndLeavesNothing) {
  // Two positions, then the song starts over: the run ends with a line on standard error.
  modwriter::ModSong song;
  song.orders.assign(2, 0);
  song.FillWithNotes();
  const std::string path = dir.Write("short.mod", song.Bytes());
  fs::create_directory(dir.Path() / "run");
  const std::string command = std::string("{ '") + VILKUSET_PROGRAM + "' --song '" + path +
                              "' --record x.wav; echo $? > ../code.txt; } " + GetParam().redirect;
  e2e::ChildProcess shell({"/bin/sh", "-c", command}, {}, dir.Path() / "run",
                          dir.Path() / "errors.txt");
  ASSERT_TRUE(shell.Wait(60s)) << "still running after 60 s";
  std::ifstream code(dir.Path() / "code.txt");
  int value = -1;
  code >> value;
  EXPECT_EQ(value, 0);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.Path() / "run"))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"x.wav"});
}

INSTANTIATE_TEST_SUITE_P(Cases, LostErrorLine,
                         ::testing::Values(LostErrors{"ClosedPipe", "2>&1 | true"},
                                           LostErrors{"FullDevice", "2>/dev/full"}),
                         [](const auto& test) { return std::string(test.param.name); });

// What is printed for the reader (the help, the version, the positions) that cannot be written
// is a failure said on standard error, never exit code 0.
TEST(LostOutput, PrintingToAFullDeviceFails) {
  modwriter::TempDir dir;
  for (const char* option : {"--help", "--version", "--list-positions"}) {
    e2e::ChildProcess shell({"/bin/sh", "-c",
                             std::string("exec '") + VILKUSET_PROGRAM + "' " + option +
                                 " --song '" + VILKUSET_SONG + "' >/dev/full"},
                            {}, dir.Path(), dir.Path() / "errors.txt");
    const auto ending = shell.Wait(30s);
    ASSERT_TRUE(ending) << option;
    EXPECT_EQ(ending->code, 1) << option;
    const std::vector<std::string> lines = e2e::Lines(dir.Path() / "errors.txt");
    ASSERT_EQ(lines.size(), 1u) << option;
    EXPECT_TRUE(lines[0].starts_with("vilkuset: cannot write to standard output")) << lines[0];
  }
}

}  // namespace
