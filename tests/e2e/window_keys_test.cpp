// The viewer's keys in a window on a virtual X server: Esc and q end at once with 0; Space
// holds the picture and says so in the title; Right moves on to the next song position.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/e2e/child_process.h"
#include "tests/e2e/virtual_display.h"
#include "tests/support/mod_writer.h"

namespace {

using namespace std::chrono_literals;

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
    std::this_thread::sleep_for(500ms);  // SDL may replace its first window; the show under way
    ASSERT_TRUE(x_.WaitForWindow("vilkuset", 5s));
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
  const auto moving = x_.Picture();
  std::this_thread::sleep_for(300ms);
  ASSERT_NE(x_.Picture(), moving) << "the plasma should move while playing";
  x_.PressKey("space");
  EXPECT_EQ(WaitForTitle("vilkuset - paused - position 3 row ").rfind("vilkuset - paused", 0), 0u);
  std::this_thread::sleep_for(200ms);  // the refresh on its way when paused reaches the screen
  const auto paused = x_.Picture();
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(x_.Picture(), paused) << "the picture changed while paused";
  x_.PressKey("space");
  EXPECT_EQ(WaitForTitle("vilkuset", true), "vilkuset");
  std::this_thread::sleep_for(300ms);
  EXPECT_NE(x_.Picture(), paused) << "the plasma should move again";
  x_.PressKey("Escape");
  ExpectEndsWithZero();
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
