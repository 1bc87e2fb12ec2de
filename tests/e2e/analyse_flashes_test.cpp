// analyse-flashes on folder recordings made by the program: its exit code says whether some
// second fails (3) or none (0); a folder it cannot read gets one line and exit code 1, a command
// line it cannot read one line and exit code 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/child_process.h"
#include "tests/support/mod_writer.h"

namespace {

namespace fs = std::filesystem;

// Positions 6 and 7 of the presentation: the interlude's row flashes, nine a second.
void RecordFlashes(const fs::path& dir, const std::string& name, bool gentle) {
  std::vector<std::string> args = {VILKUSET_PROGRAM, "--song", VILKUSET_SONG, "--record-from", "6",
                                   "--record-to",    "7",      "--record",    name + "/"};
  if (gentle) args.push_back("--gentle");
  e2e::ChildProcess program(args, {}, dir, dir / (name + ".errors"));
  const auto ending = program.Wait(std::chrono::seconds(60));
  ASSERT_TRUE(ending);
  ASSERT_EQ(ending->code, 0);
}

class AnalyseFlashes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new modwriter::TempDir;
    RecordFlashes(dir_->Path(), "as-it-stands", false);
    RecordFlashes(dir_->Path(), "gentle", true);
  }
  static void TearDownTestSuite() { delete dir_; }

  static e2e::Ending Analyse(const std::vector<std::string>& args) {
    std::vector<std::string> all = {ANALYSE_FLASHES};
    all.insert(all.end(), args.begin(), args.end());
    e2e::ChildProcess tool(all, {}, dir_->Path(), dir_->Path() / "tool.errors");
    const auto ending = tool.Wait(std::chrono::seconds(60));
    EXPECT_TRUE(ending);
    return ending.value_or(e2e::Ending{});
  }
  static std::vector<std::string> Errors() { return e2e::Lines(dir_->Path() / "tool.errors"); }

  static modwriter::TempDir* dir_;
};
modwriter::TempDir* AnalyseFlashes::dir_ = nullptr;

TEST_F(AnalyseFlashes, SaysWhetherSomeSecondFails) {
  EXPECT_EQ(Analyse({"as-it-stands"}).code, 3);
  EXPECT_EQ(Analyse({"gentle"}).code, 0);
  EXPECT_EQ(Analyse({"--gentle", "as-it-stands"}).code, 0) << "the stage applied afterwards";
  EXPECT_TRUE(Errors().empty());
}

TEST_F(AnalyseFlashes, AFolderThatIsNoRecordingGetsOneLine) {
  fs::create_directory(dir_->Path() / "empty");
  EXPECT_EQ(Analyse({"empty"}).code, 1);
  EXPECT_EQ(Errors(), std::vector<std::string>{"analyse-flashes: cannot read empty/timeline.csv"});

  fs::create_directory(dir_->Path() / "no-pictures");
  std::ofstream(dir_->Path() / "no-pictures" / "timeline.csv")
      << "refresh,time,position,row,scene\n7,0.100000000,6,0,InterludeScene\n";
  EXPECT_EQ(Analyse({"no-pictures"}).code, 1);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(Errors()[0].starts_with("analyse-flashes: no-pictures/000007.png: ")) << Errors()[0];

  EXPECT_EQ(Analyse({}).code, 2) << "no folder given";
}

// A command line it cannot read: one line of its own and exit code 2, never its whole help.
TEST_F(AnalyseFlashes, AUsageErrorIsOneLineAndExitCodeTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* line;
  };
  const Case cases[] = {
      {{},
       "analyse-flashes: give the folder recording to read (vilkuset --record DIR/ makes one; "
       "see --help)"},
      {{"gentle", "as-it-stands"},
       "analyse-flashes: reads one folder recording; 'as-it-stands' is "
       "one too many"},
      {{"--colour", "gentle"}, "analyse-flashes: there is no option '--colour' (see --help)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(Analyse(c.args).code, 2);
    EXPECT_EQ(Errors(), std::vector<std::string>{c.line});
  }
  EXPECT_EQ(Analyse({"--version"}).code, 0);
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
