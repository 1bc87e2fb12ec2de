// Bad input and faults: one clear line, exit code 1, and nothing left that looks like a good
// recording; an existing recording is kept unless --overwrite is given.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <functional>

#include "tests/host/record/record_fixture.h"

namespace {

using namespace record_test;

struct Case {
  const char* name;
  const char* path;  // under the test's folder; "@" stands for the folder itself
  host::PositionRange range;
  const char* size;
  // "@fail" for a stand-in that fails after reading a little, "@hung" for one that reads
  // nothing and never ends, "@signals" for one that fails saying which signals it has blocked
  const char* ffmpeg;
  const char* message;  // a part of the one line
  int code = 1;         // 2 for a bad value on the command line
};

// An executable shell script in the test's folder; its path.
std::string Script(const modwriter::TempDir& dir, const std::string& name,
                   const std::string& body) {
  const std::string path = dir.Write(name, {});
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

class RecordFault : public ::testing::TestWithParam<Case> {
 protected:
  modwriter::TempDir dir;
};

TEST_P(RecordFault, OneLineExitCodeOneAndNoFileLeft) {
  const Case& c = GetParam();
  dir.Write("existing.mp4", {1, 2, 3});
  fs::create_directory(dir.Path() / "full");
  fs::create_directory(dir.Path() / "dir.wav");
  dir.Write("full/keep.txt", {4});
  fs::create_symlink("nowhere", dir.Path() / "nowhere.mp4");
  fs::create_symlink("existing.mp4", dir.Path() / "linked.wav");
  fs::create_symlink("no-such-folder", dir.Path() / "dangling");
  const std::string failing = dir.Write("fail.sh", {});
  {
    std::ofstream script(failing);
    // Naming its output as ffmpeg does, the last argument.
    script << "#!/bin/sh\nhead -c 300000 >/dev/null\n"
              "for last; do :; done\necho \"$last: broken pipe of doom\" >&2\nexit 3\n";
  }
  fs::permissions(failing, fs::perms::owner_all);
  const std::map<std::string, std::string> stand_ins = {
      {"@fail", failing},
      {"@hung", Script(dir, "hung.sh", "exec sleep 600")},
      {"@signals", Script(dir, "signals.sh",
                          "echo \"blocked $(sed -n 's/^SigBlk:\\s*//p' /proc/self/status)\" >&2\n"
                          "exit 3")}};
  const auto before = Listing(dir.Path());

  host::RecordJob job;
  job.path = std::string(c.path) == "@"   ? dir.Path().string()
             : std::string(c.path) == "/" ? std::string("/")
                                          : (dir.Path() / c.path).string();
  job.range = c.range;
  job.size = c.size;
  job.ffmpeg = stand_ins.contains(c.ffmpeg) ? stand_ins.at(c.ffmpeg) : c.ffmpeg;
  job.stall_limit = std::chrono::milliseconds(300);
  const Result result = Record(job, ScriptKit());
  EXPECT_EQ(result.code, c.code);
  EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
  EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
  EXPECT_LT(result.errors.size(), 200u) << "one short line";
  EXPECT_EQ(result.errors.find("/."), std::string::npos) << "no hidden file named";
  EXPECT_EQ(Listing(dir.Path()), before) << "nothing added, nothing replaced";
  EXPECT_EQ(ReadAll(dir.Path() / "existing.mp4"), std::string("\1\2\3"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordFault,
    ::testing::Values(
        Case{"UnknownKind", "x.avi", {}, "", "ffmpeg", "cannot tell what to record", 2},
        Case{"FolderWithAFilesEnding", "dir.wav", {}, "", "ffmpeg", "dir.wav is a folder"},
        Case{"Root", "/", {}, "", "ffmpeg", "will not record into /", 2},
        Case{"HugeSize", "x.mp4", {}, "99999x99999", "ffmpeg", "--record-size", 2},
        Case{"NoSize", "x.mp4", {}, "0x0", "ffmpeg", "--record-size", 2},
        Case{"ExistingFile", "existing.mp4", {}, "", "ffmpeg", "give --overwrite"},
        Case{"FolderNotEmpty", "full/", {}, "", "ffmpeg", "not empty"},
        Case{"MissingParent", "no/such/x.wav", {}, "", "ffmpeg", "cannot create"},
        Case{"MissingParentFolder", "no/such/", {}, "", "ffmpeg", "cannot create"},
        Case{"NoFfmpeg", "x.mp4", {}, "", "/no/such/ffmpeg", "cannot run /no/such/ffmpeg"},
        Case{"FfmpegFailsPartWay", "x.mp4", {}, "", "@fail", "broken pipe of doom"},
        Case{"FfmpegHangs", "x.mp4", {}, "", "@hung", "took nothing for 0.3 s while encoding"},
        Case{"FfmpegStartsWithNoSignalBlocked",
             "x.mp4",
             {},
             "",
             "@signals",
             "blocked 0000000000000000"},
        Case{"BadSize", "x.mp4", {}, "1600by1200", "ffmpeg", "--record-size", 2},
        Case{"OddSize", "x.mp4", {}, "321x200", "ffmpeg", "--record-size", 2},
        Case{"SizeForFolder", "y/", {}, "640x480", "ffmpeg", "video files only", 2},
        Case{"WebmNotFourByThree", "x.webm", {}, "640x400", "ffmpeg", "4:3 with square pixels", 2},
        Case{"RangeBackwards", "x.wav", {9, 3}, "", "ffmpeg", "after --record-to", 2},
        Case{"PositionNeverReached", "x.wav", {40, 41}, "", "ffmpeg", "nothing to record"},
        // Refused before any work: an encoder that would hang is never started.
        Case{"LinkToNothing",
             "nowhere.mp4",
             {},
             "",
             "@hung",
             "nowhere.mp4 is a symbolic link to nothing"},
        Case{"LinkToAFile", "linked.wav", {}, "", "@hung", "linked.wav is a symbolic link;"},
        Case{"FolderLinkToNothing",
             "dangling/",
             {},
             "",
             "@hung",
             "dangling is a symbolic link to nothing"}),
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

// Files planted by someone else where the recording writes, or made while it runs: none is
// written through or replaced, and the run says what it did.
struct Planted {
  const char* name;
  const char* path;  // the recording, under the test's folder
  bool overwrite;
  // Made before the run (or, with `during`, just before the program starts).
  std::function<void(const fs::path& dir)> plant;
  bool during;
  int code;
  const char* message;  // a part of the one line; "" for none
};
void PrintTo(const Planted& c, std::ostream* out) {
  *out << c.name;
}

class PlantedFile : public ::testing::TestWithParam<Planted> {
 protected:
  modwriter::TempDir dir;
};

TEST_P(PlantedFile, IsNeitherWrittenThroughNorReplaced) {
  const Planted& c = GetParam();
  const fs::path victim = dir.Path() / "victim.txt";
  dir.Write("victim.txt", {'k', 'e', 'e', 'p'});
  host::RecordJob job;
  job.path = (dir.Path() / c.path).string();
  job.range = {20, 20};
  job.overwrite = c.overwrite;
  if (!c.during) c.plant(dir.Path());
  const Result result = Record(job, ScriptKit(), [&](host::ProgramRunner&) {
    if (c.during) c.plant(dir.Path());
  });
  EXPECT_EQ(result.code, c.code) << result.errors;
  if (*c.message != '\0') {
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
  }
  EXPECT_EQ(ReadAll(victim), "keep");
  if (c.during) {
    EXPECT_EQ(ReadAll(job.path), "first") << "the other recording, kept";
  }
  for (const std::string& name : Listing(dir.Path())) {
    if (fs::is_symlink(dir.Path() / name)) continue;  // the planted one
    EXPECT_FALSE(name.ends_with(".part")) << "left behind: " << name;
  }
}

void Link(const fs::path& dir, const char* name) {
  fs::create_symlink(dir / "victim.txt", dir / name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedFile,
    ::testing::Values(
        // The name the temporary file once had, always the same.
        Planted{"LinkAtTheOldTemporaryName", "x.wav", false,
                [](const fs::path& dir) { Link(dir, ".x.wav.part"); }, false, 0, ""},
        Planted{"LinkInAFolderBeingReplaced", "rec", true,
                [](const fs::path& dir) {
                  fs::create_directory(dir / "rec");
                  fs::create_symlink(dir / "victim.txt", dir / "rec" / "timeline.csv");
                },
                false, 0, ""},
        // Another recording to the same path that finished first.
        Planted{"TargetMadeDuringTheRun", "x.wav", false,
                [](const fs::path& dir) {
                  modwriter::WriteFile(dir / "x.wav", {'f', 'i', 'r', 's', 't'});
                },
                true, 1, "x.wav was made by something else during the recording"}),
    [](const auto& test) { return std::string(test.param.name); });

// The disk fills up as the sound is added: that says so with the room left, though ffmpeg's last
// line says only that it failed, and the picture, already whole, is kept.
TEST(RecordFullDisk, AVideoWithoutRoomForItsSoundKeepsItsPicture) {
  if (std::system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "no ffmpeg";
  modwriter::TempDir dir;
  const std::string ffmpeg =
      Script(dir, "full.sh",
             "case \"$*\" in *'-map 1:a:0'*)\n"
             "  echo 'av_interleaved_write_frame(): No space left on device' >&2\n"
             "  echo 'Conversion failed!' >&2\n"
             "  exit 1;;\n"
             "esac\n"
             "exec ffmpeg \"$@\"");
  host::RecordJob job;
  job.path = (dir.Path() / "x.mp4").string();
  job.range = {20, 20};
  job.ffmpeg = ffmpeg;
  const Result result = Record(job, ScriptKit());
  EXPECT_EQ(result.code, 1);
  EXPECT_TRUE(result.errors.starts_with("vilkuset: no space left on " + dir.Path().string() + " ("))
      << result.errors;
  EXPECT_NE(result.errors.find(" MB free): "), std::string::npos) << result.errors;
  EXPECT_NE(result.errors.find("x.mp4 holds the picture without sound"), std::string::npos)
      << result.errors;
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"full.sh", "x.mp4"}));
  EXPECT_EQ(ReadAll(dir.Path() / "x.mp4").substr(4, 4), "ftyp");
}

// An ffmpeg that exits 0 having written nothing is not trusted: the stage that did so is named,
// and only a whole picture is kept (without its sound, when the mux wrote nothing).
TEST(RecordSilentFfmpeg, AStageThatWritesNothingIsAFailureNamed) {
  if (std::system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "no ffmpeg";
  struct Stage {
    const char* name;
    const char* arguments;  // what tells the stage's ffmpeg run from the others
    const char* message;
    bool picture_kept;
  };
  const Stage stages[] = {
      {"picture", "*rawvideo*", "wrote nothing encoding ", false},
      {"sound", "*s16le*", "wrote nothing encoding the sound of ", false},
      {"mux", "*'-map 1:a:0'*", "wrote nothing adding the sound to ", true},
  };
  for (const Stage& stage : stages) {
    modwriter::TempDir dir;
    const std::string ffmpeg = Script(dir, "silent.sh",
                                      std::string("case \"$*\" in ") + stage.arguments +
                                          ") cat >/dev/null; exit 0;;\nesac\nexec ffmpeg \"$@\"");
    host::RecordJob job;
    job.path = (dir.Path() / "x.mp4").string();
    job.range = {20, 20};
    job.ffmpeg = ffmpeg;
    const Result result = Record(job, ScriptKit());
    EXPECT_EQ(result.code, 1) << stage.name;
    EXPECT_NE(result.errors.find(stage.message), std::string::npos)
        << stage.name << ": " << result.errors;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    const std::vector<std::string> left = Listing(dir.Path());
    EXPECT_EQ(left, stage.picture_kept ? (std::vector<std::string>{"silent.sh", "x.mp4"})
                                       : std::vector<std::string>{"silent.sh"})
        << stage.name;
    if (stage.picture_kept) {
      EXPECT_NE(
          result.errors.find("(exit code 0); " + job.path + " holds the picture without sound"),
          std::string::npos)
          << result.errors;
      EXPECT_GT(fs::file_size(dir.Path() / "x.mp4"), 0u);
    }
  }
}

}  // namespace
