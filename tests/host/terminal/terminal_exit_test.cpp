// The program in a pseudo-terminal, left by each way out: the end of the song, a kit error,
// Ctrl+C, SIGTERM, Ctrl+\, SIGHUP, and a terminal too small to start in. Whatever the way, the
// terminal gets its restore sequence, its echo and its line editing back, keys typed meanwhile (the
// viewer's, now: the program reads them) are never echoed over the picture, and what the sound
// library complains of while the picture is up comes out only after the restore. The test answers
// the program's questions as a kitty or a sixel terminal would, or not at all.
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

enum class Action { kNone, kCtrlC, kTerm, kSuspend, kCtrlBackslash, kHangUp };
// kLate: no answer in time, then kitty's refusal (with a q in it) while the picture is up.
enum class Answer { kNone, kKitty, kSixel, kLate };

struct ExitCase {
  std::string name;
  bool good_song;
  Action action;
  unsigned short cols, rows;
  int exit_code;
  Answer answer = Answer::kNone;
};
void PrintTo(const ExitCase& c, std::ostream* out) {
  *out << c.name;
}

struct Outcome {
  std::string output;  // everything the program wrote to the terminal
  int exit_code = -1;
  bool echo_after = false;
  bool lines_after = false;
  // With Ctrl+Z: what the terminal had while the program was stopped, and after `fg`.
  bool stopped = false;
  size_t output_at_stop = 0;
  bool echo_while_stopped = false;
  bool echo_after_fg = true;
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

// Ctrl+Z, then, once the program has stopped, `fg` and q; what the terminal had meanwhile goes
// into `run`. True once done.
bool Suspend(pid_t pid, int master, Outcome& run) {
  if (write(master, "\x1a", 1) != 1) return false;
  int status = 0;
  for (int i = 0; i < 400 && !run.stopped; ++i) {
    ReadSome(master, run.output, 25);
    run.stopped = waitpid(pid, &status, WUNTRACED | WNOHANG) == pid && WIFSTOPPED(status);
  }
  if (!run.stopped) return true;
  ReadSome(master, run.output, 50);
  run.output_at_stop = run.output.size();
  termios modes{};
  tcgetattr(master, &modes);
  run.echo_while_stopped = (modes.c_lflag & ECHO) != 0;
  kill(pid, SIGCONT);
  // Back: the alternate screen again, echo off again.
  for (int i = 0; i < 200; ++i) {
    ReadSome(master, run.output, 25);
    if (run.output.find(kTerminalEnter, run.output_at_stop) != std::string::npos) break;
  }
  ReadSome(master, run.output, 100);
  tcgetattr(master, &modes);
  run.echo_after_fg = (modes.c_lflag & ECHO) != 0;
  return write(master, "q", 1) == 1;
}

Outcome RunInTerminal(const ExitCase& c, const std::string& song) {
  winsize size{c.rows, c.cols, 0, 0};
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    // SDL's ALSA output on a device that does not exist: the sound library writes its
    // complaints to standard error, and the presentation plays silent.
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "vilkuset-no-such-device", 1);
    unsetenv("TMUX");
    unsetenv("STY");
    setenv("TERM", "xterm-256color", 1);
    execl(VILKUSET_BINARY, "vilkuset", "--display", "terminal", "--sound", "auto", "--song",
          song.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Outcome run;
  size_t questions = 0;  // the queries answered so far
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  bool acted = c.action == Action::kNone;
  bool typed = false;
  while (std::chrono::steady_clock::now() < give_up && ReadSome(master, run.output, 50)) {
    // Each round of queries ends with the device attributes' one; every round gets all the
    // terminal would say. The sixel terminal has 16 colour registers until asked for more.
    for (size_t at = 0; c.answer != Answer::kNone && c.answer != Answer::kLate &&
                        (at = run.output.find("\x1b[c", at)) != std::string::npos;
         ++at) {
      if (at < questions) continue;
      std::string reply = "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;22c";
      if (c.answer == Answer::kSixel) {
        const size_t set = run.output.rfind("\x1b[?1;3;", at);
        const std::string registers =
            set == std::string::npos
                ? "16"
                : run.output.substr(set + 7, run.output.find('S', set) - set - 7);
        reply = "\x1b[6;20;10t\x1b[?1;0;" + registers + "S\x1b[?63;4;22c";
      }
      if (write(master, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size())) break;
      questions = at + 1;
    }
    // Once the first picture is up, the viewer types, and maybe stops the program.
    const bool drawing =
        run.output.find("\x1b[48;2;0;0;0m\x1b[2J") != std::string::npos && run.output.size() > 2000;
    if (drawing && !typed) {
      std::string keys = "typed";
      if (c.answer == Answer::kLate) keys = "\x1b_Gi=31;EQUIT:quit\x1b\\\x1b[?62;22c" + keys;
      typed = write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    } else if (drawing && !acted) {
      if (c.action == Action::kCtrlC) acted = write(master, "\x03", 1) == 1;
      if (c.action == Action::kTerm) acted = kill(pid, SIGTERM) == 0;
      if (c.action == Action::kSuspend) acted = Suspend(pid, master, run);
      if (c.action == Action::kCtrlBackslash) acted = write(master, "\x1c", 1) == 1;
      if (c.action == Action::kHangUp) acted = kill(pid, SIGHUP) == 0;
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

  if (c.action == Action::kSuspend) {
    ASSERT_TRUE(run.stopped) << "Ctrl+Z stops the program";
    const std::string before_stop = run.output.substr(0, run.output_at_stop);
    EXPECT_GT(before_stop.rfind(kTerminalRestore), before_stop.rfind(kTerminalEnter))
        << "the shell gets the normal screen and the cursor back";
    EXPECT_TRUE(run.echo_while_stopped) << "and its echo";
    EXPECT_NE(run.output.find(kTerminalEnter, run.output_at_stop), std::string::npos)
        << "after fg, the picture's screen is taken again";
    EXPECT_FALSE(run.echo_after_fg) << "and the keys' mode: q ends it without Enter";
  }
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
  const std::string during = run.output.substr(0, restored);
  const std::string after = run.output.substr(restored + kTerminalRestore.size());
  EXPECT_EQ(after.find('\x1b'), std::string::npos) << "nothing is drawn after the restore";
  EXPECT_EQ(during.find("ALSA lib"), std::string::npos) << "no message over the picture";
  if (c.good_song) {
    EXPECT_NE(after.find("ALSA lib"), std::string::npos)
        << "the sound library's messages come out after the restore";
  }
  if (c.answer == Answer::kLate) {
    // A question asked at the end would be answered as late as the first, into the shell.
    const size_t first_picture = run.output.find("\x1b[48;2;0;0;0m\x1b[2J");
    EXPECT_LT(run.output.rfind("\x1b[c"), first_picture) << "no question after the first picture";
  }
  if (c.answer == Answer::kKitty) {
    const size_t image = during.find("\x1b_Ga=T,");
    EXPECT_NE(image, std::string::npos) << "a kitty terminal gets kitty images";
    EXPECT_GT(during.rfind("\x1b_Ga=d,d=I,"), image) << "and the image is deleted before the end";
  }
  if (c.answer == Answer::kSixel) {
    const size_t raised = during.find("\x1b[?1;3;256S");
    const size_t image = during.find("\x1bP0;1;0q");
    EXPECT_LT(raised, image) << "the colour registers are raised to 256 before the first sixel";
    EXPECT_NE(image, std::string::npos) << "a sixel terminal gets sixels";
  }
  if (!c.good_song) {
    EXPECT_NE(after.find("MIDAS Error: "), std::string::npos)
        << "the kit's error is shown on the normal screen, after the restore";
  }
  if (c.good_song) {
    // A kit error ends before the first picture, when the viewer types.
    EXPECT_EQ(run.output.find("typed"), std::string::npos) << "typed keys are not echoed";
  }
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, TerminalExit,
    testing::Values(ExitCase{"TheEnd", true, Action::kNone, 80, 25, 0},
                    ExitCase{"KitError", false, Action::kNone, 80, 25, 1},
                    ExitCase{"CtrlC", true, Action::kCtrlC, 80, 25, 130},
                    ExitCase{"CtrlZThenFgThenQ", true, Action::kSuspend, 80, 25, 0},
                    ExitCase{"Sigterm", true, Action::kTerm, 200, 60, 143},
                    ExitCase{"CtrlBackslash", true, Action::kCtrlBackslash, 80, 25, 131},
                    ExitCase{"Sighup", true, Action::kHangUp, 80, 25, 129},
                    ExitCase{"TooSmall", true, Action::kNone, 30, 10, 1},
                    ExitCase{"KittyCtrlC", true, Action::kCtrlC, 80, 25, 130, Answer::kKitty},
                    // Had the late answer been read as keys, its q would have ended the run.
                    ExitCase{"LateAnswerCtrlC", true, Action::kCtrlC, 80, 25, 130, Answer::kLate},
                    ExitCase{"SixelSigterm", true, Action::kTerm, 80, 25, 143, Answer::kSixel}),
    [](const auto& test) { return test.param.name; });

}  // namespace
