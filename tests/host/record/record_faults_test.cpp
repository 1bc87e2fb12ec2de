// Bad input and faults: one clear line, exit code 1, and nothing left that looks like a good
// recording; an existing recording is kept unless --overwrite is given.
#include <sys/resource.h>

#include <csignal>

#include "tests/host/record/record_fixture.h"

namespace {

using namespace record_test;

struct Case {
  const char* name;
  const char* path;  // under the test's folder; "@" stands for the folder itself
  host::PositionRange range;
  const char* size;
  const char* ffmpeg;   // "@fail" for a stand-in that fails after reading a little
  const char* message;  // a part of the one line
};

class RecordFault : public ::testing::TestWithParam<Case> {
 protected:
  modwriter::TempDir dir;
};

TEST_P(RecordFault, OneLineExitCodeOneAndNoFileLeft) {
  const Case& c = GetParam();
  dir.Write("existing.mp4", {1, 2, 3});
  fs::create_directory(dir.Path() / "full");
  dir.Write("full/keep.txt", {4});
  const std::string failing = dir.Write("fail.sh", {});
  {
    std::ofstream script(failing);
    script << "#!/bin/sh\nhead -c 300000 >/dev/null\necho 'broken pipe of doom' >&2\nexit 3\n";
  }
  fs::permissions(failing, fs::perms::owner_all);
  const auto before = Listing(dir.Path());

  host::RecordJob job;
  job.path = std::string(c.path) == "@" ? dir.Path().string() : (dir.Path() / c.path).string();
  job.range = c.range;
  job.size = c.size;
  job.ffmpeg = std::string(c.ffmpeg) == "@fail" ? failing : c.ffmpeg;
  const Result result = Record(job, ScriptKit());
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
  EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
  EXPECT_EQ(Listing(dir.Path()), before) << "nothing added, nothing replaced";
  EXPECT_EQ(ReadAll(dir.Path() / "existing.mp4"), std::string("\1\2\3"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordFault,
    ::testing::Values(
        Case{"UnknownKind", "x.avi", {}, "", "ffmpeg", "cannot tell what to record"},
        Case{"ExistingFile", "existing.mp4", {}, "", "ffmpeg", "give --overwrite"},
        Case{"FolderNotEmpty", "full/", {}, "", "ffmpeg", "not empty"},
        Case{"MissingParent", "no/such/x.wav", {}, "", "ffmpeg", "cannot create"},
        Case{"MissingParentFolder", "no/such/", {}, "", "ffmpeg", "cannot create"},
        Case{"NoFfmpeg", "x.mp4", {}, "", "/no/such/ffmpeg", "cannot run /no/such/ffmpeg"},
        Case{"FfmpegFailsPartWay", "x.mp4", {}, "", "@fail", "broken pipe of doom"},
        Case{"BadSize", "x.mp4", {}, "1600by1200", "ffmpeg", "--record-size"},
        Case{"OddSize", "x.mp4", {}, "321x200", "ffmpeg", "--record-size"},
        Case{"SizeForFolder", "y/", {}, "640x480", "ffmpeg", "video files only"},
        Case{"WebmNotFourByThree", "x.webm", {}, "640x400", "ffmpeg", "4:3 with square pixels"},
        Case{"RangeBackwards", "x.wav", {9, 3}, "", "ffmpeg", "after --record-to"},
        Case{"PositionNeverReached", "x.wav", {40, 41}, "", "ffmpeg", "nothing to record"}),
    [](const auto& test) { return std::string(test.param.name); });

// Records with files limited to 200 kB, as a disk would that filled up; ends the process.
[[noreturn]] void RecordOnAFullDisk(const fs::path& path) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{200'000, 200'000};
  setrlimit(RLIMIT_FSIZE, &limit);
  host::RecordJob job;
  job.path = path.string();
  const Result result = Record(job, ScriptKit());
  std::fputs(result.errors.c_str(), stderr);
  std::exit(result.code);
}

// A full disk, in a child process of its own.
TEST(RecordFullDisk, IsAnErrorAndLeavesNoFileBehind) {
  modwriter::TempDir dir;
  for (const char* name : {"x.wav", "frames/"}) {
    const fs::path path = dir.Path() / name;
    EXPECT_EXIT(RecordOnAFullDisk(path), ::testing::ExitedWithCode(1), "cannot write");
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{}) << name;
  }
}

TEST(RecordOverwrite, ReplacesAFileAndAnEarlierRecordingInAFolder) {
  modwriter::TempDir dir;
  dir.Write("x.wav", {1});
  fs::create_directory(dir.Path() / "rec");
  dir.Write("rec/999999.png", {1});
  dir.Write("rec/notes.txt", {2});
  for (const char* name : {"x.wav", "rec"}) {
    host::RecordJob job;
    job.path = (dir.Path() / name).string();
    job.range = {20, 20};
    job.overwrite = true;
    const Result result = Record(job, ScriptKit());
    EXPECT_EQ(result.code, 0) << result.errors;
  }
  EXPECT_EQ(ReadAll(dir.Path() / "x.wav").substr(0, 4), "RIFF");
  EXPECT_FALSE(fs::exists(dir.Path() / "rec" / "999999.png")) << "the old recording's frame";
  EXPECT_TRUE(fs::exists(dir.Path() / "rec" / "notes.txt")) << "not the recorder's to remove";
  EXPECT_TRUE(fs::exists(dir.Path() / "rec" / "timeline.csv"));
}

}  // namespace
