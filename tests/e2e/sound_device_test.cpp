// The window through a real sound server (a PulseAudio of the check's own with a null sink): the
// title and the screenshot key say where the picture is, not where the sound's buffer is. While
// the presentation plays, each `s` writes the very PNG a folder recording writes for the refresh
// it names, named with that refresh's song pair as the recording's timeline.csv has it; the
// title's time is within a refresh of the timeline's time for the pair it names. Real time,
// about 8 s.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/child_process.h"
#include "tests/e2e/sound_server.h"
#include "tests/e2e/virtual_display.h"
#include "tests/support/mod_writer.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr double kRefreshSeconds = 1 / 70.086;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A row of a recording's timeline.csv.
struct TimelineRow {
  double time = 0;
  int position = 0, row = 0;
};

std::vector<TimelineRow> ReadTimeline(const fs::path& path) {
  std::ifstream in(path);
  std::vector<TimelineRow> rows;
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    long long refresh = 0;
    TimelineRow row;
    if (std::sscanf(line.c_str(), "%lld,%lf,%d,%d", &refresh, &row.time, &row.position, &row.row) !=
        4)
      continue;
    rows.resize(static_cast<size_t>(refresh));
    rows.push_back(row);
  }
  return rows;
}

// "vilkuset-position01-row02-refresh000345.png"
struct ShotName {
  int position = -1, row = -1;
  long long refresh = -1;
};
ShotName ParseShot(const std::string& name) {
  ShotName shot;
  if (std::sscanf(name.c_str(), "vilkuset-position%d-row%d-refresh%lld.png", &shot.position,
                  &shot.row, &shot.refresh) != 3)
    return {};
  return shot;
}

// "vilkuset - position 0 row 12 - CreditsScene - 0:02 / 3:27 - wrote ...": the pair and seconds.
struct TitleSays {
  int position = -1, row = -1, seconds = -1;
};
TitleSays ParseTitle(const std::string& title) {
  TitleSays says;
  const size_t at = title.find("position ");
  if (at == std::string::npos) return {};
  char scene[64];
  int minutes = 0, seconds = 0;
  if (std::sscanf(title.c_str() + at, "position %d row %d - %63s - %d:%d", &says.position,
                  &says.row, scene, &minutes, &seconds) != 5)
    return {};
  says.seconds = minutes * 60 + seconds;
  return says;
}

// From the start (the sound output's own start, the credits), and from the first plasma, which
// moves on every refresh (a seek's replay, then the output taking over).
class RealSoundDevice : public ::testing::TestWithParam<int> {};

TEST_P(RealSoundDevice, TitleAndScreenshotsAreThePicturesRefreshWhilePlaying) {
  const int start = GetParam();
  modwriter::TempDir dir;
  e2e::SoundServer server(VILKUSET_PULSEAUDIO, dir.Path() / "pulse");
  if (!server.Ready()) GTEST_SKIP() << "no sound server: " << server.Why();
  e2e::VirtualDisplay x;
  if (x.Name().empty()) GTEST_SKIP() << "Xvfb did not start";
  std::vector<std::string> env = server.ClientEnvironment();
  env.push_back("DISPLAY=" + x.Name());
  const fs::path shots = dir.Path() / "shots";
  fs::create_directories(shots);
  e2e::ChildProcess program({VILKUSET_PROGRAM, "--display", "window", "--sound", "host", "--song",
                             VILKUSET_SONG, "--start", std::to_string(start)},
                            env, shots, dir.Path() / "errors.txt");
  ASSERT_TRUE(x.WaitForWindow("vilkuset", 5s)) << "no window within 5 s";

  // Ten screenshots while it plays, with the title each one leaves.
  std::vector<std::pair<std::string, std::string>> taken;  // file name, title
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_for(450ms);
    x.PressKey("s");
    std::string title;
    for (auto give_up = std::chrono::steady_clock::now() + 3s;
         std::chrono::steady_clock::now() < give_up; std::this_thread::sleep_for(5ms)) {
      title = x.Title();
      if (const size_t at = title.find(" - wrote "); at != std::string::npos) {
        const std::string name = title.substr(at + 9);
        if (taken.empty() || taken.back().first != name) break;
      }
    }
    const size_t at = title.find(" - wrote ");
    ASSERT_NE(at, std::string::npos) << "screenshot " << i << ": " << title;
    taken.emplace_back(title.substr(at + 9), title);
  }
  x.PressKey("Escape");
  const auto ending = program.Wait(5s);
  ASSERT_TRUE(ending && ending->code == 0)
      << testing::PrintToString(e2e::Lines(dir.Path() / "errors.txt"));

  // The same song recorded in virtual time, as far as the screenshots went.
  e2e::ChildProcess record({VILKUSET_PROGRAM, "--song", VILKUSET_SONG, "--record", "frames/",
                            "--record-to", std::to_string(start + 1)},
                           {}, dir.Path(), dir.Path() / "record-errors.txt");
  const auto recorded = record.Wait(60s);
  ASSERT_TRUE(recorded && recorded->code == 0) << "the recording did not end well";
  const std::vector<TimelineRow> timeline = ReadTimeline(dir.Path() / "frames" / "timeline.csv");

  int equal = 0;
  for (const auto& [name, title] : taken) {
    SCOPED_TRACE(title);
    const ShotName shot = ParseShot(name);
    ASSERT_GE(shot.refresh, 0) << name;
    ASSERT_LT(shot.refresh, static_cast<long long>(timeline.size()));
    const TimelineRow& at = timeline[static_cast<size_t>(shot.refresh)];
    EXPECT_EQ(shot.position, at.position) << "the refresh's own song pair";
    EXPECT_EQ(shot.row, at.row);
    char file[16];
    std::snprintf(file, sizeof file, "%06lld.png", shot.refresh);
    const bool same = Bytes(shots / name) == Bytes(dir.Path() / "frames" / file);
    EXPECT_TRUE(same) << "the recording's picture of refresh " << shot.refresh;
    equal += same ? 1 : 0;
    // The title's time is the timeline's for the pair it names, whole seconds down.
    const TitleSays says = ParseTitle(title);
    ASSERT_GE(says.seconds, 0);
    bool consistent = false;
    for (const TimelineRow& row : timeline)
      consistent = consistent || (row.position == says.position && row.row == says.row &&
                                  row.time + kRefreshSeconds >= says.seconds &&
                                  row.time - kRefreshSeconds < says.seconds + 1);
    EXPECT_TRUE(consistent) << "position " << says.position << " row " << says.row << " at "
                            << says.seconds << " s";
  }
  std::printf("screenshots equal to the recording's refresh: %d of %zu\n", equal, taken.size());
}

INSTANTIATE_TEST_SUITE_P(Starts, RealSoundDevice, ::testing::Values(0, 3));

}  // namespace
