#include "tests/host/terminal/recorded_stills.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

extern char** environ;

namespace terminaltest {

int ChannelDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    d = std::max(
        d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return d;
}

std::vector<testsupport::RgbPicture> RecordStills(const std::string& program,
                                                  const std::string& song,
                                                  const std::filesystem::path& folder) {
  const std::string rec = (folder / "rec").string() + "/";
  const char* argv[] = {program.c_str(), "--song", song.c_str(), "--record", rec.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr,
                                  const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return {};

  testsupport::RgbPicture interlude, previous, last;
  int run = 0, best_run = 0;
  std::ifstream timeline(folder / "rec" / "timeline.csv");
  for (std::string line; std::getline(timeline, line);) {
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    char name[16];
    std::snprintf(name, sizeof name, "%06d.png", std::atoi(line.c_str()));
    testsupport::RgbPicture frame = testsupport::ReadPngRgb(folder / "rec" / name);
    if (line.find(",InterludeScene") != std::string::npos) {
      run = frame.rgb == previous.rgb ? run + 1 : 1;
      if (run > best_run) {
        best_run = run;
        interlude = frame;
      }
      previous = frame;
    }
    last = std::move(frame);
  }
  if (best_run < 20 || last.width != 320) return {};
  return {interlude, last};
}

}  // namespace terminaltest
