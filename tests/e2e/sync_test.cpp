// Sight and sound in step through a real sound server: the program plays a short song in a
// window on Xvfb, its sound into a PulseAudio server of the check's own, whose null sink is
// recorded. For every cue of the credits and a table of the interlude's row flashes and the
// strobe's odd rows, the moment the cue's note was played is set against the moment the window
// showed the refresh that flashes for it, which must be within a refresh of the machine and
// half one of the display; when the machine handed it to the display, and when the X server's
// own picture turned white (read by the check itself), are reported beside. Real time, about
// 20 s. For the benchmarks, VILKUSET_SYNC_ARGS adds options to the program's command line and
// VILKUSET_SYNC_PROGRAM runs another build of the program.
//
// The song has the presentation's positions with the same cue rows, a short blip on each cue's
// row and silence elsewhere; the positions between the cues are only as long as the scenes
// between need (a scene waits for a position by equality, so none may pass while one is busy).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/child_process.h"
#include "tests/e2e/monitor_capture.h"
#include "tests/e2e/screen_probe.h"
#include "tests/e2e/sound_server.h"
#include "tests/e2e/virtual_display.h"
#include "tests/support/mod_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
using Pair = std::pair<int, int>;  // position, row

struct Position {
  int rows;               // played before the next position
  std::vector<int> cues;  // rows with a note
  const char* what;
};

std::vector<int> Range(int first, int last, int step = 1) {
  std::vector<int> rows;
  for (int r = first; r <= last; r += step) rows.push_back(r);
  return rows;
}

// Three ticks a row: 60 ms, four or five refreshes, longer than a flash's two.
const std::vector<Position> kSong = {
    {64, {0, 16, 28, 32, 48, 60}, "credits"},
    {49, {0, 16, 28, 32, 48}, "credits"},
    {4, {}, "first plasma"},
    {4, {}, "first plasma"},
    {4, {}, "noise picture"},
    {4, {}, "outline word"},
    // The slide takes 0.4 s; the row flashes follow it.
    {20, Range(10, 19), "interlude"},
    {8, Range(0, 7), "interlude"},
    {2, {0, 1}, "interlude"},
    // The interlude's melt, 0.35 s, ends within these.
    {4, {}, "flag"},
    {4, {}, "flag"},
    {4, {}, "flag"},
    // The fade to white takes 0.9 s.
    {16, {}, "fade"},
    {8, {}, "second plasma"},
    {4, {}, "third plasma"},
    {4, {}, "third plasma"},
    {4, {}, "pattern"},
    // The pattern's melt takes 0.8 s; the strobe begins after it.
    {20, {}, "strobe"},
    {16, Range(1, 15, 2), "strobe"},
    {8, Range(1, 7, 2), "strobe"},
    {1, {}, "strobe"},
    {1, {}, "strobe"},
    {1, {}, "strobe"},
    {1, {}, "strobe"},
    {1, {}, "strobe"},
    {1, {}, "strobe"},
    {64, {}, "closing"},  // at one tick a row: the program ends after row 60
};

std::vector<uint8_t> SongBytes() {
  modwriter::ModSong song;
  modwriter::Sample& blip = song.samples[0];
  blip.data.assign(128, 0);  // four cycles at C-2: 15 ms
  for (size_t i = 0; i < blip.data.size(); ++i) blip.data[i] = (i / 16) % 2 == 0 ? 100 : -100;
  blip.volume = 64;
  blip.loop_start = 0;
  blip.loop_length = 2;
  song.orders.clear();
  for (int p = 0; p < static_cast<int>(kSong.size()); ++p) {
    song.orders.push_back(static_cast<uint8_t>(p));
    for (const int row : kSong[p].cues) {
      modwriter::Cell& cell = song.At(p, row, 0);
      cell.period = modwriter::kPeriodC2;
      cell.sample = 1;
    }
    if (kSong[p].rows < 64) {
      modwriter::Cell& end = song.At(p, kSong[p].rows - 1, 1);
      end.effect = modwriter::kPatternBreak;
      end.param = 0;
    }
  }
  song.At(0, 0, 2) = {0, 0, modwriter::kSpeedOrTempo, 3};
  song.At(static_cast<int>(kSong.size()) - 1, 0, 2) = {0, 0, modwriter::kSpeedOrTempo, 1};
  return song.Bytes();
}

// The first flash of each song pair in the program's lines of this form ("flash: position %u
// row %u handed at %lld ns" for the refresh the machine handed to the display, "window flash:
// ... shown at ..." for when the window showed it).
std::map<Pair, Clock::time_point> Flashes(const std::filesystem::path& errors, const char* form) {
  std::map<Pair, Clock::time_point> flashes;
  for (const std::string& line : e2e::Lines(errors)) {
    unsigned position = 0, row = 0;
    long long ns = 0;
    if (std::sscanf(line.c_str(), form, &position, &row, &ns) == 3) {
      flashes.emplace(Pair(position, row), Clock::time_point(std::chrono::nanoseconds(ns)));
    }
  }
  return flashes;
}

TEST(SoundAndPicture, EveryCueIsHeardWithItsFlashOnScreen) {
  modwriter::TempDir dir;
  const std::string song = dir.Write("cues.mod", SongBytes());
  e2e::SoundServer server(VILKUSET_PULSEAUDIO, dir.Path() / "pulse");
  if (!server.Ready()) GTEST_SKIP() << "no sound server: " << server.Why();
  e2e::VirtualDisplay x;
  if (x.Name().empty()) GTEST_SKIP() << "Xvfb did not start";

  e2e::MonitorCapture capture(server.Address(), e2e::SoundServer::kMonitor);
  ASSERT_TRUE(capture.Ok()) << capture.Error();
  ASSERT_TRUE(
      capture.WaitUntilSinkLatencyBelow(std::chrono::milliseconds(20), std::chrono::seconds(5)))
      << "the null sink kept a latency of 20 ms or more for 5 s";
  std::vector<std::string> env = server.ClientEnvironment();
  env.push_back("DISPLAY=" + x.Name());
  env.push_back("VILKUSET_STATS=1");
  const auto errors = dir.Path() / "errors.txt";
  const char* other = std::getenv("VILKUSET_SYNC_PROGRAM");
  std::vector<std::string> command = {other != nullptr ? other : VILKUSET_PROGRAM,
                                      "--display",
                                      "window",
                                      "--sound",
                                      "host",
                                      "--song",
                                      song};
  if (const char* extra = std::getenv("VILKUSET_SYNC_ARGS")) {
    std::istringstream words(extra);
    for (std::string word; words >> word;) command.push_back(word);
  }
  e2e::ScreenProbe probe(x.Name());
  ASSERT_TRUE(probe.Ok()) << "cannot read the X server's picture";
  e2e::ChildProcess program(command, env, dir.Path(), errors);
  const auto ending = program.Wait(std::chrono::seconds(60));
  ASSERT_TRUE(ending.has_value()) << "the program did not end within 60 s";
  ASSERT_EQ(ending->code, 0) << "its standard error:\n"
                             << testing::PrintToString(e2e::Lines(errors));
  const std::vector<Clock::time_point> played = capture.Stop();
  const std::vector<Clock::time_point> whites = probe.Stop();

  std::vector<std::pair<Pair, const char*>> cues;
  for (int p = 0; p < static_cast<int>(kSong.size()); ++p)
    for (const int row : kSong[p].cues) cues.push_back({{p, row}, kSong[p].what});
  ASSERT_EQ(played.size(), cues.size()) << "notes heard against notes in the song";
  const auto handed = Flashes(errors, "flash: position %u row %u handed at %lld ns");
  const auto shown = Flashes(errors, "window flash: position %u row %u shown at %lld ns");

  // Positive: the note is heard after its flash. The refresh handed to the display is what the
  // presentation decides; the window shows it after its wait for the present and its drawing,
  // which the program measures and takes the sound that much further ahead for.
  constexpr double kRefreshMs = 1000.0 / 70.086;
  constexpr double kHalfDisplayRefreshMs = 1000.0 / 60 / 2;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  // The screen turned white nearest to a moment, within 30 ms of it.
  auto nearest_white = [&](Clock::time_point t) -> std::optional<Clock::time_point> {
    std::optional<Clock::time_point> best;
    for (const Clock::time_point w : whites)
      if (std::abs(ms(w - t)) <= 30 && (!best || std::abs(ms(w - t)) < std::abs(ms(*best - t))))
        best = w;
    return best;
  };
  struct Sum {
    double total = 0, worst = 0;
    int count = 0;
    void Add(double offset) {
      total += offset;
      ++count;
      if (std::abs(offset) > std::abs(worst)) worst = offset;
    }
    double Mean() const { return count == 0 ? NAN : total / count; }
  } by_handed, by_shown, by_probe;
  std::printf("cue                heard after: handed    shown   on the X server\n");
  for (size_t i = 0; i < cues.size(); ++i) {
    const auto& [pair, what] = cues[i];
    const auto flash = handed.find(pair);
    const auto on_screen = shown.find(pair);
    if (flash == handed.end() || on_screen == shown.end()) {
      ADD_FAILURE() << what << " cue at " << pair.first << "/" << pair.second
                    << " was heard but no refresh flashed for it on screen";
      continue;
    }
    const double offset = ms(played[i] - flash->second);
    by_handed.Add(offset);
    const double shown_offset = ms(played[i] - on_screen->second);
    by_shown.Add(shown_offset);
    const auto white = nearest_white(on_screen->second);
    const double probe_offset = white ? ms(played[i] - *white) : NAN;
    if (white) by_probe.Add(probe_offset);
    std::printf("%-13s %2d/%-2d %+10.2f ms %+8.2f ms %+8.2f ms\n", what, pair.first, pair.second,
                offset, shown_offset, probe_offset);
    EXPECT_LE(std::abs(shown_offset), kRefreshMs + kHalfDisplayRefreshMs)
        << what << " cue at " << pair.first << "/" << pair.second;
  }
  std::printf(
      "handed: mean %+.2f ms, worst %+.2f ms; shown: mean %+.2f ms, worst %+.2f ms; "
      "X server: mean %+.2f ms, worst %+.2f ms (%d cues seen, %ld reads); %zu cues\n",
      by_handed.Mean(), by_handed.worst, by_shown.Mean(), by_shown.worst, by_probe.Mean(),
      by_probe.worst, by_probe.count, probe.Reads(), cues.size());
  for (const std::string& line : e2e::Lines(errors))
    if (line.rfind("window ", 0) == 0 && line.rfind("window flash", 0) != 0)
      std::printf("%s\n", line.c_str());
}

}  // namespace
