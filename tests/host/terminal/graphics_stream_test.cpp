// The program for real in a pseudo-terminal that answers as a kitty or a sixel terminal and
// says its size in pixels, and may be resized two seconds in, during the credits. What the
// program writes, decoded by the model graphics terminal picture by picture, must be well formed
// throughout and show the recording's two stills exactly (sixel: within its whole percentages)
// where the picture belongs at the terminal's last size.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "host/terminal/graphics_picture.h"
#include "tests/host/terminal/graphics_screen.h"
#include "tests/host/terminal/recorded_stills.h"
#include "tests/host/terminal/short_song.h"
#include "tests/support/mod_writer.h"

namespace {

constexpr unsigned short kCellWidth = 8, kCellHeight = 16;

struct Cells {
  unsigned short cols, rows;
};

struct StreamCase {
  const char* name;
  std::string answer;  // to every round of queries
  bool sixel;
  int tolerance;
  Cells start{80, 25};
  Cells resized{0, 0};  // none
};

winsize WindowSize(Cells c) {
  return {c.rows, c.cols, static_cast<unsigned short>(c.cols * kCellWidth),
          static_cast<unsigned short>(c.rows * kCellHeight)};
}
void PrintTo(const StreamCase& c, std::ostream* out) {
  *out << c.name;
}

// Everything the program writes until it ends, answering each round of queries.
std::string Play(const std::string& song, const StreamCase& c) {
  winsize size = WindowSize(c.start);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    unsetenv("TMUX");
    unsetenv("STY");
    setenv("TERM", "xterm-256color", 1);
    execl(VILKUSET_BINARY, "vilkuset", "--display", "terminal", "--sound", "none", "--song",
          song.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string output;
  size_t answered = 0;
  const auto now = std::chrono::steady_clock::now();
  const auto give_up = now + std::chrono::seconds(40);
  auto resize_at = now + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < give_up) {
    if (c.resized.cols > 0 && std::chrono::steady_clock::now() > resize_at) {
      const winsize resized = WindowSize(c.resized);
      ioctl(master, TIOCSWINSZ, &resized);  // the program gets SIGWINCH
      resize_at = give_up;
    }
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 50) <= 0) continue;
    char buffer[65536];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<size_t>(n));
    for (size_t at; (at = output.find("\x1b[c", answered)) != std::string::npos;) {
      if (write(master, c.answer.data(), c.answer.size()) < 0) break;
      answered = at + 1;
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(master);
  return output;
}

class GraphicsStream : public testing::TestWithParam<StreamCase> {};

TEST_P(GraphicsStream, DecodesToTheRecordingsStills) {
  const StreamCase& c = GetParam();
  modwriter::TempDir dir;
  const std::string song = dir.Write("short.mod", terminaltest::ShortPresentationSong());
  const auto stills = terminaltest::RecordStills(VILKUSET_BINARY, song, dir.Path());
  ASSERT_EQ(stills.size(), 2u) << "the recording has no stills";
  const std::string output = Play(song, c);
  const Cells last = c.resized.cols > 0 ? c.resized : c.start;

  // The pictures, from the first clear to the restore.
  const size_t start = output.find("\x1b[0m\x1b[48;2;0;0;0m\x1b[2J");
  const size_t end = output.rfind("\x1b[0m\x1b[?25h\x1b[?1049l");
  ASSERT_NE(start, std::string::npos) << "no picture";
  ASSERT_NE(end, std::string::npos) << "no restore";
  const host::GraphicsPlacement p =
      host::FitGraphics({last.cols, last.rows}, {kCellWidth, kCellHeight}, c.sixel);
  const int left = p.col * kCellWidth + p.x_offset, top = p.row * kCellHeight + p.y_offset;

  // A screen as large as the larger size, so that it holds what either size shows.
  terminaltest::GraphicsScreen screen(std::max(c.start.cols, c.resized.cols),
                                      std::max(c.start.rows, c.resized.rows), kCellWidth,
                                      kCellHeight);
  auto pixel = [&screen](int x, int y) { return screen.At(x, y); };
  int best[2] = {64000, 64000}, pictures = 0;
  // Each picture ends with the string terminator of its image (kitty: of its last chunk).
  const std::string last_chunk = c.sixel ? "\x1bP" : "m=0;";
  for (size_t at = start; at < end;) {
    const size_t image = output.find(last_chunk, at);
    const size_t terminator = image < end ? output.find("\x1b\\", image) : std::string::npos;
    const size_t next = terminator < end ? terminator + 2 : end;
    screen.Replay(std::string_view(output).substr(at, next - at));
    ASSERT_TRUE(screen.Errors().empty())
        << screen.Errors().front() << " in bytes " << at << " to " << next << " of " << end;
    ++pictures;
    for (int i = 0; i < 2; ++i)
      best[i] = std::min(best[i], terminaltest::PixelsOff(pixel, stills[i], left, top, p.width,
                                                          p.height, c.tolerance));
    at = next;
  }
  EXPECT_GT(pictures, 20);
  EXPECT_EQ(screen.ScrollingImages(), 0);
  EXPECT_EQ(best[0], 0) << "the interlude's text is never shown as recorded";
  EXPECT_EQ(best[1], 0) << "the closing picture is never shown as recorded";
}

const std::string kKitty = "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c";
const std::string kSixel = "\x1b[?1;0;256S\x1b[?63;4;22c";
INSTANTIATE_TEST_SUITE_P(
    Terminals, GraphicsStream,
    testing::Values(StreamCase{"Kitty", kKitty, false, 0}, StreamCase{"Sixel", kSixel, true, 2},
                    StreamCase{"KittyResized", kKitty, false, 0, {80, 25}, {120, 40}},
                    StreamCase{"SixelResized", kSixel, true, 2, {120, 40}, {80, 25}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
