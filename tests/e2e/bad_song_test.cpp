// The program itself on songs it cannot play: one "vilkuset: MIDAS Error: " line naming the file
// where it could not be opened, exit code 1, at once, and no recording left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/e2e/child_process.h"
#include "tests/support/mod_writer.h"

namespace {

namespace fs = std::filesystem;

struct BadPath {
  const char* name;
  // Makes the song's path in `dir`; "" skips the case, with the reason in `skip`.
  std::function<std::string(const fs::path& dir, std::string& skip)> make;
  const char* line;
};
void PrintTo(const BadPath& c, std::ostream* out) {
  *out << c.name;
}

std::vector<uint8_t> GoodSong() {
  return modwriter::ModSong().FillWithNotes().Bytes();
}

class BadSongRun : public ::testing::TestWithParam<BadPath> {
 protected:
  modwriter::TempDir dir;
};

TEST_P(BadSongRun, OneLineExitCodeOneAtOnce) {
  std::string skip;
  const std::string song = GetParam().make(dir.Path(), skip);
  if (song.empty()) GTEST_SKIP() << skip;
  fs::create_directory(dir.Path() / "run");
  e2e::ChildProcess program({VILKUSET_PROGRAM, "--song", song, "--record", "x.wav"}, {},
                            dir.Path() / "run", dir.Path() / "errors.txt");
  const auto ending = program.Wait(std::chrono::seconds(5));
  ASSERT_TRUE(ending) << "still running after 5 s";
  EXPECT_EQ(ending->code, 1);
  EXPECT_LT(ending->took.count(), 1000);
  std::string line = GetParam().line;  // "{path}": the song's path
  if (const size_t at = line.find("{path}"); at != std::string::npos) line.replace(at, 6, song);
  EXPECT_EQ(e2e::Lines(dir.Path() / "errors.txt"), std::vector<std::string>{line});
  EXPECT_TRUE(fs::is_empty(dir.Path() / "run")) << "no recording, no staged file";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BadSongRun,
    ::testing::Values(BadPath{"Folder",
                              [](const fs::path& dir, std::string&) {
                                fs::create_directory(dir / "folder.mod");
                                return (dir / "folder.mod").string();
                              },
                              "vilkuset: MIDAS Error: Unable to open file ({path})"},
                      BadPath{"FifoWithoutWriter",
                              [](const fs::path& dir, std::string&) {
                                const std::string path = (dir / "fifo.mod").string();
                                EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
                                return path;
                              },
                              "vilkuset: MIDAS Error: Unable to open file ({path})"},
                      BadPath{
                          "EndlessDevice",
                          [](const fs::path&, std::string&) { return std::string("/dev/zero"); },
                          "vilkuset: MIDAS Error: Unable to open file ({path})"},
                      BadPath{"Truncated",
                              [](const fs::path& dir, std::string&) {
                                std::vector<uint8_t> bytes = GoodSong();
                                bytes.resize(bytes.size() / 2);
                                const std::string path = (dir / "cut.mod").string();
                                modwriter::WriteFile(path, bytes);
                                return path;
                              },
                              "vilkuset: MIDAS Error: Invalid module file"},
                      BadPath{"Oversized",
                              [](const fs::path& dir, std::string&) {
                                const std::string path = (dir / "huge.mod").string();
                                modwriter::WriteFile(path, GoodSong());
                                fs::resize_file(path, uint64_t{1} << 32);  // sparse
                                return path;
                              },
                              "vilkuset: MIDAS Error: Invalid module file"},
                      BadPath{"NothingToPlay",
                              [](const fs::path& dir, std::string&) {
                                modwriter::ModSong song;
                                song.FillWithNotes().orders = {128};
                                const std::string path = (dir / "still.mod").string();
                                modwriter::WriteFile(path, song.Bytes());
                                return path;
                              },
                              "vilkuset: MIDAS Error: Invalid module file"},
                      BadPath{"NoReadPermission",
                              [](const fs::path& dir, std::string& skip) -> std::string {
                                if (geteuid() == 0) {
                                  skip = "running as root, where read permission is not checked";
                                  return "";
                                }
                                const std::string path = (dir / "locked.mod").string();
                                modwriter::WriteFile(path, GoodSong());
                                fs::permissions(path, fs::perms::none);
                                return path;
                              },
                              "vilkuset: MIDAS Error: Unable to open file ({path})"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
