// The viewer's keys in a window on a virtual X server: Esc and q end at once with 0; Space
// holds the picture and says so in the title, and full screen while paused is drawn at once;
// Right moves on to the next song position; while paused a step lands exactly on the next
// refresh, and a screenshot is the recording's picture of its refresh.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "tests/e2e/child_process.h"
#include "tests/e2e/virtual_display.h"
#include "tests/support/mod_writer.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The share of a picture's rectangle [x0, x1) x [y0, y1) that is not black; all of it unless
// given.
double Lit(const e2e::VirtualDisplay::Picture& picture, int x0 = 0, int y0 = 0, int x1 = -1,
           int y1 = -1) {
  if (x1 < 0) x1 = picture.width;
  if (y1 < 0) y1 = picture.height;
  if (picture.rgb.empty() || x1 > picture.width || y1 > picture.height) return 0;
  size_t lit = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      lit += picture.rgb[static_cast<size_t>(y) * picture.width + x] != 0;
  return static_cast<double>(lit) / (static_cast<double>(x1 - x0) * (y1 - y0));
}

// The program in a window, beginning at song position `start` (the first plasma moves on every
// refresh from position 3 on).
class WindowKeys : public ::testing::Test {
 protected:
  void Open(int start) {
    if (x_.Name().empty()) GTEST_SKIP() << "Xvfb did not start";
    program_.emplace(
        std::vector<std::string>{VILKUSET_PROGRAM, "--song", VILKUSET_SONG, "--display", "window",
                                 "--sound", "none", "--start", std::to_string(start)},
        std::vector<std::string>{"DISPLAY=" + x_.Name(),
                                 "LSAN_OPTIONS=print_suppressions=0:suppressions=" +
                                     std::string(VILKUSET_LSAN_SUPPRESSIONS)},
        dir_.Path(), dir_.Path() / "errors.txt");
    ASSERT_TRUE(x_.WaitForWindow("vilkuset", 5s)) << "no window within 5 s";
    // SDL may replace the window it shows first, which is never drawn in: the window to press
    // keys in is the one that shows the plasma.
    for (auto give_up = std::chrono::steady_clock::now() + 5s;
         Lit(x_.Capture()) < 0.05 && std::chrono::steady_clock::now() < give_up;
         std::this_thread::sleep_for(20ms))
      ASSERT_TRUE(x_.WaitForWindow("vilkuset", 5s));
    ASSERT_GE(Lit(x_.Capture()), 0.05) << "the window shows no picture";
  }
  // Waits until the window shows something other than `before`; what it shows then.
  std::vector<uint32_t> WaitForChange(const std::vector<uint32_t>& before,
                                      const std::vector<uint32_t>& also = {}) {
    std::vector<uint32_t> now = x_.Capture().rgb;
    for (auto give_up = std::chrono::steady_clock::now() + 5s;
         (now == before || now == also) && std::chrono::steady_clock::now() < give_up;
         std::this_thread::sleep_for(20ms))
      now = x_.Capture().rgb;
    return now;
  }
  // Waits until the picture holds still (the same on two looks a tenth of a second apart).
  std::vector<uint32_t> WaitForStill() {
    std::vector<uint32_t> last = x_.Capture().rgb;
    for (auto give_up = std::chrono::steady_clock::now() + 5s;
         std::chrono::steady_clock::now() < give_up;) {
      std::this_thread::sleep_for(100ms);
      std::vector<uint32_t> now = x_.Capture().rgb;
      if (now == last) break;
      last = std::move(now);
    }
    return last;
  }
  // Waits for a title that begins with `prefix` (or is `prefix`, when `whole`); the last title
  // seen.
  std::string WaitForTitle(const std::string& prefix, bool whole = false) {
    std::string title;
    for (auto give_up = std::chrono::steady_clock::now() + 5s;
         std::chrono::steady_clock::now() < give_up; std::this_thread::sleep_for(20ms)) {
      title = x_.Title();
      if (whole ? title == prefix : title.rfind(prefix, 0) == 0) break;
    }
    return title;
  }
  // Waits for a title that ends with `suffix`; the last title seen.
  std::string WaitForTitleEnding(const std::string& suffix) {
    std::string title;
    for (auto give_up = std::chrono::steady_clock::now() + 5s;
         std::chrono::steady_clock::now() < give_up; std::this_thread::sleep_for(20ms)) {
      title = x_.Title();
      if (title.ends_with(suffix)) break;
    }
    return title;
  }
  void ExpectEndsWithZero() {
    const auto ending = program_->Wait(3s);
    ASSERT_TRUE(ending) << "still running 3 s later";
    EXPECT_EQ(ending->code, 0);
    EXPECT_EQ(e2e::Lines(dir_.Path() / "errors.txt"), std::vector<std::string>{});
  }

  e2e::VirtualDisplay x_;
  modwriter::TempDir dir_;
  std::optional<e2e::ChildProcess> program_;
};

TEST_F(WindowKeys, EscAndQEndAtOnceWithZero) {
  for (const char* key : {"Escape", "q"}) {
    Open(3);
    x_.PressKey(key);
    ExpectEndsWithZero();
    program_.reset();
  }
}

TEST_F(WindowKeys, SpaceHoldsThePictureUntilPressedAgain) {
  Open(3);
  const auto moving = x_.Capture().rgb;
  ASSERT_NE(WaitForChange(moving), moving) << "the plasma should move while playing";
  x_.PressKey("space");
  EXPECT_EQ(WaitForTitle("vilkuset - paused - position 3 row ").rfind("vilkuset - paused", 0), 0u);
  const auto paused = WaitForStill();  // the refresh on its way when paused reaches the screen
  std::this_thread::sleep_for(1s);     // a second of watching
  EXPECT_EQ(x_.Capture().rgb, paused) << "the picture changed while paused";
  x_.PressKey("space");
  EXPECT_EQ(WaitForTitle("vilkuset", true), "vilkuset");
  EXPECT_NE(WaitForChange(paused), paused) << "the plasma should move again";
  x_.PressKey("Escape");
  ExpectEndsWithZero();
}

// A resize while paused (as full screen is, under a window manager) draws the held picture at
// the new size at once.
TEST_F(WindowKeys, AResizeWhilePausedIsDrawnAtOnce) {
  Open(3);
  x_.PressKey("space");
  ASSERT_EQ(WaitForTitle("vilkuset - paused").rfind("vilkuset - paused", 0), 0u);
  WaitForStill();
  const auto window = x_.Capture();
  x_.Resize(1200, 1000);
  auto larger = x_.Capture();
  for (auto give_up = std::chrono::steady_clock::now() + 5s;
       (larger.width != 1200 || Lit(larger, 1000, 750, 1200, 940) <= 0.8 * Lit(window)) &&
       std::chrono::steady_clock::now() < give_up;
       std::this_thread::sleep_for(20ms))
    larger = x_.Capture();
  ASSERT_EQ(larger.width, 1200);
  // The held plasma, drawn again at the new size: 1200 x 900 between bars of 50 rows. Beyond
  // the old size (960 x 720) it is as much lit as before, where a stale window is mostly dark.
  EXPECT_GT(Lit(larger, 1000, 750, 1200, 940), 0.8 * Lit(window)) << Lit(window);
  EXPECT_EQ(Lit(larger, 0, 0, 1200, 45), 0) << "the bar above the picture";
  x_.PressKey("Escape");
  ExpectEndsWithZero();
}

// The screenshots in the program's working folder: refresh number -> file. Their names are
// vilkuset-position03-rowRR-refreshNNNNNN.png.
std::map<int64_t, fs::path> Screenshots(const fs::path& folder) {
  const std::string prefix = "vilkuset-position03-row";
  std::map<int64_t, fs::path> shots;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string file = entry.path().filename().string();
    const size_t at = prefix.size() + 2;  // after the row
    if (file.size() != at + 18 || !file.starts_with(prefix) ||
        file.compare(at, 8, "-refresh") != 0 || !file.ends_with(".png"))
      continue;
    const std::string number = file.substr(at + 8, 6);
    if (number.find_first_not_of("0123456789") != std::string::npos) continue;
    shots[std::stoll(number)] = entry.path();
  }
  return shots;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// While paused, `.` and `,` step one refresh on and back, exactly; `s` writes the refresh on
// screen as the same PNG a folder recording writes for it; the title says the time.
TEST_F(WindowKeys, StepsAndScreenshotsAreTheRecordingsRefreshes) {
  Open(3);
  x_.PressKey("space");
  const std::string title = WaitForTitle("vilkuset - paused");
  EXPECT_TRUE(title.starts_with("vilkuset - paused - position 3 row ") &&
              title.find(" - PlasmaScene1 - 0:2") != std::string::npos &&
              title.ends_with(" / 3:27"))
      << title;
  // A key, then what it wrote, once it is there.
  auto shoot = [&](size_t count) {
    x_.PressKey("s");
    for (auto give_up = std::chrono::steady_clock::now() + 5s;
         Screenshots(dir_.Path()).size() < count && std::chrono::steady_clock::now() < give_up;)
      std::this_thread::sleep_for(20ms);
    return Screenshots(dir_.Path());
  };
  const auto at_n = WaitForStill();
  const auto first = shoot(1);
  ASSERT_EQ(first.size(), 1u);
  const int64_t n = first.begin()->first;
  x_.PressKey("period");
  const auto at_next = WaitForChange(at_n);  // the step's replay has landed and is drawn
  ASSERT_TRUE(shoot(2).contains(n + 1)) << "one refresh on from " << n;
  x_.PressKey("comma");
  x_.PressKey("comma");
  WaitForChange(at_next, at_n);  // two back: neither of the two shown before
  const auto shots = shoot(3);
  ASSERT_TRUE(shots.contains(n - 1)) << "two back from " << n + 1;
  EXPECT_EQ(WaitForTitle("vilkuset - paused").rfind("vilkuset - paused - position 3 row ", 0), 0u)
      << "still paused";
  x_.PressKey("9");
  EXPECT_TRUE(WaitForTitleEnding(" - volume 90%").ends_with(" - volume 90%")) << x_.Title();
  x_.PressKey("Escape");
  ExpectEndsWithZero();

  // The same refreshes of a recording, in virtual time.
  const fs::path recording = dir_.Path() / "recording";
  fs::create_directories(recording);
  e2e::ChildProcess record(
      {VILKUSET_PROGRAM, "--song", VILKUSET_SONG, "--record", "frames/", "--record-to", "3"}, {},
      recording, dir_.Path() / "record-errors.txt");
  const auto ending = record.Wait(60s);
  ASSERT_TRUE(ending && ending->code == 0) << "the recording did not end well";
  for (const int64_t shot : {n - 1, n, n + 1}) {
    char file[16];
    std::snprintf(file, sizeof file, "%06lld.png", static_cast<long long>(shot));
    EXPECT_EQ(Bytes(shots.at(shot)), Bytes(recording / "frames" / file)) << "refresh " << shot;
  }
}

TEST_F(WindowKeys, RightMovesOnAPosition) {
  Open(3);
  x_.PressKey("Right");
  const std::string title = WaitForTitle("vilkuset - position 4 row ");
  EXPECT_EQ(title.rfind("vilkuset - position 4 row ", 0), 0u) << title;
  x_.PressKey("Escape");
  ExpectEndsWithZero();
}

}  // namespace
