// The program in a window on a virtual X server: a close request from the window manager ends
// it at once with exit code 0; Ctrl+C, SIGTERM, SIGHUP and SIGQUIT with 130, 143, 129 and 131, also
// paced by the source at the host's rate and with the X server's painter. Sound plays on SDL's
// dummy driver, so the sound thread runs too.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/child_process.h"
#include "tests/e2e/virtual_display.h"
#include "tests/support/mod_writer.h"

namespace {

using namespace std::chrono_literals;

struct CloseCase {
  const char* name;
  int signal;  // 0: a close request
  int code;
  std::vector<std::string> options = {};
  std::string environment = "VILKUSET_STATS=0";  // one more variable, of no effect
};
void PrintTo(const CloseCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowEnding : public ::testing::TestWithParam<CloseCase> {};

TEST_P(WindowEnding, EndsAtOnceWithItsCode) {
  e2e::VirtualDisplay x;
  if (x.Name().empty()) GTEST_SKIP() << "Xvfb did not start";
  modwriter::TempDir dir;
  // From the first plasma, which shows a picture at once.
  std::vector<std::string> command = {
      VILKUSET_PROGRAM, "--song", VILKUSET_SONG, "--display", "window", "--start", "3"};
  command.insert(command.end(), GetParam().options.begin(), GetParam().options.end());
  e2e::ChildProcess program(
      command,
      {"DISPLAY=" + x.Name(), "SDL_AUDIODRIVER=dummy", GetParam().environment,
       "LSAN_OPTIONS=print_suppressions=0:suppressions=" VILKUSET_LSAN_SUPPRESSIONS},
      dir.Path(), dir.Path() / "errors.txt");
  ASSERT_TRUE(x.WaitForPicture("vilkuset", 5s)) << "no picture within 5 s";  // the show under way
  std::optional<e2e::Ending> ending;
  if (GetParam().signal == 0) {
    // The window found may be the one SDL shows first and then replaces with an OpenGL one for
    // the renderer (slowly, under a sanitizer): a request to it is lost with it, and a user
    // would close the new window. A request that a window still there ignores is a failure.
    for (int window = 0; window < 3 && !ending; ++window) {
      if (window > 0) {
        ASSERT_TRUE(x.WaitForWindow("vilkuset", 5s)) << "no window took its place";
      }
      x.RequestClose();
      ending = program.Wait(3s);
      if (!x.WindowGone()) break;
    }
  } else {
    program.Signal(GetParam().signal);
    ending = program.Wait(3s);
  }
  ASSERT_TRUE(ending) << "still running 3 s later";
  EXPECT_EQ(ending->code, GetParam().code);
  EXPECT_LT(ending->took.count(), 1000);
  EXPECT_EQ(e2e::Lines(dir.Path() / "errors.txt"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WindowEnding,
    ::testing::Values(CloseCase{"CloseRequest", 0, 0}, CloseCase{"CtrlC", SIGINT, 130},
                      CloseCase{"Term", SIGTERM, 143}, CloseCase{"Hup", SIGHUP, 129},
                      CloseCase{"Quit", SIGQUIT, 131},
                      CloseCase{"CtrlCPacedBySourceAtTheHostsRate",
                                SIGINT,
                                130,
                                {"--present", "source", "--vga-rate", "host"}},
                      CloseCase{"CloseRequestXRenderPainter", 0, 0, {}, "VILKUSET_WINDOW=xrender"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
