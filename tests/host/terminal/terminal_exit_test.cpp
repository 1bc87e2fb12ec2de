// The program in a pseudo-terminal, left by each way out: the end of the song, a kit error,
// Ctrl+C, SIGTERM, and a terminal too small to start in. Whatever the way, the terminal gets
// its restore sequence, its echo and its line editing back, and keys typed meanwhile (the
// viewer's, now: the program reads them) are never echoed over the picture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/terminal/terminal_session.h"
#include "tests/host/terminal/short_song.h"
#include "tests/support/mod_writer.h"

namespace {

using host::kTerminalEnter;
using host::kTerminalRestore;

enum class Action { kNone, kCtrlC, kTerm };

struct ExitCase {
  std::string name;
  bool good_song;
  Action action;
  unsigned short cols, rows;
  int exit_code;
};
void PrintTo(const ExitCase& c, std::ostream* out) {
  *out << c.name;
}

struct Outcome {
  std::string output;  // everything the program wrote to the terminal
  int exit_code = -1;
  bool echo_after = false;
  bool lines_after = false;
};

// Reads what is there within `ms` milliseconds; false at the end of the output.
bool ReadSome(int master, std::string& output, int ms) {
  pollfd fd{master, POLLIN, 0};
  if (poll(&fd, 1, ms) <= 0) return true;
  char buffer[65536];
  const ssize_t n = read(master, buffer, sizeof buffer);
  if (n <= 0) return false;
  output.append(buffer, static_cast<size_t>(n));
  return true;
}

Outcome RunInTerminal(const ExitCase& c, const std::string& song) {
  winsize size{c.rows, c.cols, 0, 0};
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    execl(VILKUSET_BINARY, "vilkuset", "--display", "terminal", "--sound", "none", "--song",
          song.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Outcome run;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  bool acted = c.action == Action::kNone;
  bool typed = false;
  while (std::chrono::steady_clock::now() < give_up && ReadSome(master, run.output, 50)) {
    // Once the first picture is up, the viewer types, and maybe stops the program.
    const bool drawing =
        run.output.find("\x1b[48;2;0;0;0m\x1b[2J") != std::string::npos && run.output.size() > 2000;
    if (drawing && !typed) {
      typed = write(master, "typed", 5) == 5;
    } else if (drawing && !acted) {
      if (c.action == Action::kCtrlC) acted = write(master, "\x03", 1) == 1;
      if (c.action == Action::kTerm) acted = kill(pid, SIGTERM) == 0;
    }
  }
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == 0) kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);

  // The terminal as the next program finds it.
  termios modes{};
  tcgetattr(master, &modes);
  run.echo_after = (modes.c_lflag & ECHO) != 0;
  run.lines_after = (modes.c_lflag & ICANON) != 0;
  close(master);
  return run;
}

class TerminalExit : public testing::TestWithParam<ExitCase> {
 protected:
  modwriter::TempDir dir_;
};

TEST_P(TerminalExit, LeavesTheTerminalAsItWas) {
  const ExitCase& c = GetParam();
  const std::string song = c.good_song
                               ? dir_.Write("short.mod", terminaltest::ShortPresentationSong())
                               : dir_.Write("bad.mod", std::vector<uint8_t>(2000, 'x'));
  const Outcome run = RunInTerminal(c, song);
  EXPECT_EQ(run.exit_code, c.exit_code);
  EXPECT_TRUE(run.echo_after) << "echo is back on";
  EXPECT_TRUE(run.lines_after) << "line editing is back on";

  const size_t entered = run.output.find(kTerminalEnter);
  if (c.cols < 40) {
    EXPECT_EQ(entered, std::string::npos) << "a too small terminal is not taken over";
    EXPECT_NE(run.output.find("at least 40 x 15"), std::string::npos) << run.output;
    return;
  }
  ASSERT_NE(entered, std::string::npos);
  const size_t restored = run.output.rfind(kTerminalRestore);
  ASSERT_NE(restored, std::string::npos) << "the restore sequence is written";
  EXPECT_GT(restored, entered);
  const std::string after = run.output.substr(restored + kTerminalRestore.size());
  EXPECT_EQ(after.find('\x1b'), std::string::npos) << "nothing is drawn after the restore";
  if (!c.good_song) {
    EXPECT_NE(after.find("MIDAS Error: "), std::string::npos)
        << "the kit's error is shown on the normal screen, after the restore";
  }
  if (c.good_song) {
    // A kit error ends before the first picture, when the viewer types.
    EXPECT_EQ(run.output.find("typed"), std::string::npos) << "typed keys are not echoed";
  }
}

INSTANTIATE_TEST_SUITE_P(WaysOut, TerminalExit,
                         testing::Values(ExitCase{"TheEnd", true, Action::kNone, 80, 25, 0},
                                         ExitCase{"KitError", false, Action::kNone, 80, 25, 1},
                                         ExitCase{"CtrlC", true, Action::kCtrlC, 80, 25, 130},
                                         ExitCase{"Sigterm", true, Action::kTerm, 200, 60, 143},
                                         ExitCase{"TooSmall", true, Action::kNone, 30, 10, 1}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
