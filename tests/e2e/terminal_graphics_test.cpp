// The program in real terminals on a virtual X server, left to choose how to draw: xterm as a
// VT340 (sixel) and kitty (its own protocol, on the software GL). It must choose real pixels,
// and screenshots taken while the two still pictures stand (the interlude's text over its frozen
// plasma, the closing picture) must show those refreshes of a recording, scaled to the
// picture's place, within each protocol's colour tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "host/terminal/graphics_picture.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/virtual_display.h"
#include "tests/host/terminal/recorded_stills.h"
#include "tests/host/terminal/short_song.h"
#include "tests/support/mod_writer.h"

namespace {

using namespace std::chrono_literals;
using Picture = e2e::VirtualDisplay::Picture;

struct TerminalCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;  // before the command the terminal runs
  const char* protocol;           // what auto must choose
  // Largest difference of a channel from the recording, in 8-bit levels. Sixel colours are
  // whole percentages, so a level can be up to 1.3 off (xterm 379 shows at most 1 here);
  // kitty takes 8-bit colours as they are.
  int tolerance;
};
void PrintTo(const TerminalCase& c, std::ostream* out) {
  *out << c.name;
}

std::string Which(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const auto candidate = std::filesystem::path(dirs.substr(at, end - at)) / program;
    if (std::filesystem::exists(candidate)) return candidate;
    at = end + 1;
  }
  return "";
}

struct Placement {
  int left = 0, top = 0, width = 0, height = 0;  // pixels from the cells' top left corner
  bool operator==(const Placement&) const = default;
};

// Where the program puts the picture, from the terminal's size as it reports it (columns, rows,
// pixels: what cell_pixels wrote) and the protocol.
Placement Expected(const std::filesystem::path& size, const std::string& protocol) {
  Placement p;
  int cols = 0, rows = 0, width = 0, height = 0;
  FILE* in = std::fopen(size.c_str(), "r");
  if (in == nullptr) return p;
  const int read = std::fscanf(in, "%d %d %d %d", &cols, &rows, &width, &height);
  std::fclose(in);
  if (read != 4 || cols == 0 || rows == 0) return p;
  const host::CellPixels cell{width / cols, height / rows};
  const host::GraphicsPlacement g = host::FitGraphics({cols, rows}, cell, protocol == "sixel");
  return {g.col * cell.width + g.x_offset, g.row * cell.height + g.y_offset, g.width, g.height};
}

// The protocol and the placement of the line VILKUSET_STATS=1 makes the program write after
// the restore.
std::pair<std::string, Placement> Reported(const std::filesystem::path& errors) {
  for (const std::string& line : e2e::Lines(errors)) {
    char protocol[16] = {};
    int cols, rows, cw, ch;
    Placement p;
    const int n = std::sscanf(
        line.c_str(), "terminal: %15[a-z], %dx%d cells of %dx%d pixels, picture %dx%d at %d,%d",
        protocol, &cols, &rows, &cw, &ch, &p.width, &p.height, &p.left, &p.top);
    if (n >= 1) return {protocol, n == 9 ? p : Placement{}};
  }
  return {};
}

// How many of the still's 64,000 pixels the screenshot shows in another colour, and of the
// margins' pixels (every third) that are not black.
int Mismatches(const Picture& shot, const testsupport::RgbPicture& still, const Placement& p,
               int tolerance) {
  if (shot.rgb.empty() || p.left + p.width > shot.width || p.top + p.height > shot.height)
    return 64000;
  auto at = [&shot](int x, int y) { return shot.rgb[static_cast<size_t>(y) * shot.width + x]; };
  int wrong = terminaltest::PixelsOff(at, still, p.left, p.top, p.width, p.height, tolerance);
  for (int y = 0; y < shot.height; y += 3)
    for (int x = 0; x < shot.width; x += 3) {
      const bool inside = x >= p.left && x < p.left + p.width && y >= p.top && y < p.top + p.height;
      if (!inside) wrong += at(x, y) != 0;
    }
  return wrong;
}

class RealTerminal : public testing::TestWithParam<TerminalCase> {};

TEST_P(RealTerminal, AutoDrawsPixelsThatMatchTheRecording) {
  const TerminalCase& c = GetParam();
  const std::string terminal = Which(c.program);
  if (terminal.empty()) GTEST_SKIP() << c.program << " is not installed";
  e2e::VirtualDisplay x;
  if (x.Name().empty()) GTEST_SKIP() << "Xvfb did not start";
  modwriter::TempDir dir;
  const std::string song = dir.Write("short.mod", terminaltest::ShortPresentationSong());

  const auto stills = terminaltest::RecordStills(VILKUSET_PROGRAM, song, dir.Path());
  ASSERT_EQ(stills.size(), 2u) << "the recording has no stills";

  // The terminal runs a shell that tells the terminal's size (whole, or not at all), runs the
  // program and marks its end; the terminal stays.
  const std::string done = dir.Path() / "done", size = dir.Path() / "size.txt";
  const std::string command =
      "unset TMUX STY; '" CELL_PIXELS_PROGRAM "' 2>'" + size + ".part' && mv '" + size +
      ".part' '" + size +
      "'; VILKUSET_STATS=1 '" VILKUSET_PROGRAM "' --display terminal --sound none --song '" + song +
      "' 2>'" + (dir.Path() / "program.txt").string() + "'; touch '" + done + "'; sleep 30";
  std::vector<std::string> args{terminal};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.insert(args.end(), {"sh", "-c", command});
  e2e::ChildProcess term(args, {"DISPLAY=" + x.Name()}, dir.Path(), dir.Path() / "terminal.txt");
  bool shown = false, ended = false;
  for (int tries = 0; tries < 100 && !shown && !ended; ++tries) {
    shown = x.WaitForWindow("vilkuset-terminal", 200ms);
    ended = !shown && term.Wait(0ms).has_value();
  }
  if (ended) {
    // A terminal that cannot run here (kitty needs OpenGL 3.3, which a software GL may lack)
    // is not the program's fault.
    const auto said = e2e::Lines(dir.Path() / "terminal.txt");
    GTEST_SKIP() << c.program << " does not run here: " << (said.empty() ? "" : said.back());
  }
  ASSERT_TRUE(shown) << "no terminal window within 20 s";

  const auto give_up = std::chrono::steady_clock::now() + 40s;
  while (!std::filesystem::exists(size) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(10ms);
  const Placement placement = Expected(size, c.protocol);
  ASSERT_GT(placement.width, 0) << "the terminal did not tell its size in pixels";

  // Screenshots until the program ends, each held against both stills.
  std::vector<int> best(stills.size(), 64000);
  int shots = 0;
  while (!std::filesystem::exists(done) && std::chrono::steady_clock::now() < give_up) {
    const Picture shot = x.Capture();
    ++shots;
    for (size_t i = 0; i < stills.size(); ++i)
      best[i] = std::min(best[i], Mismatches(shot, stills[i], placement, c.tolerance));
    std::this_thread::sleep_for(30ms);
  }
  ASSERT_TRUE(std::filesystem::exists(done)) << "the program did not end within 40 s";
  const auto [protocol, reported] = Reported(dir.Path() / "program.txt");
  ASSERT_EQ(protocol, c.protocol) << "auto chose otherwise";
  EXPECT_EQ(reported, placement) << "the program put the picture elsewhere";
  EXPECT_EQ(best[0], 0) << "the interlude's text: pixels off the recording, in the best of "
                        << shots << " screenshots";
  EXPECT_EQ(best[1], 0) << "the closing picture: pixels off the recording, in the best of " << shots
                        << " screenshots";
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RealTerminal,
    testing::Values(
        // -b 0: the cells start at the window's corner. The sixel colour registers are raised
        // to 256 by the program.
        TerminalCase{
            "XtermVt340",
            "xterm",
            {"-ti", "vt340", "-b", "0", "-geometry", "80x25+0+0", "-T", "vilkuset-terminal", "-e"},
            "sixel",
            2},
        TerminalCase{"Kitty",
                     "kitty",
                     {"--config", "NONE", "-o", "window_padding_width=0", "-o",
                      "placement_strategy=top-left", "-o", "initial_window_width=640", "-o",
                      "initial_window_height=400", "--title", "vilkuset-terminal"},
                     "kitty",
                     0}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
