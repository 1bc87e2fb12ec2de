// The program in real terminals on a virtual X server, left to choose how to draw: xterm as a
// VT340 (sixel) and kitty (its own protocol, on the software GL). It must choose real pixels,
// and screenshots taken while the two still pictures stand (the interlude's text over its frozen
// plasma, the closing picture) must show those refreshes of a recording, scaled to the
// picture's place, within each protocol's colour tolerance.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <thread>

#include "host/terminal/graphics_picture.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/virtual_display.h"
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

Picture ReadPng(const std::filesystem::path& path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(rgb.size() / 3);
  for (size_t i = 0; i < picture.rgb.size(); ++i)
    picture.rgb[i] = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
  return picture;
}

int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    d = std::max(
        d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return d;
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

// The longest run of equal refreshes in the recording's interlude: its text over the frozen
// plasma. Empty if the recording has none.
Picture InterludeStill(const std::filesystem::path& folder) {
  Picture best, previous;
  int run = 0, best_run = 0;
  for (const std::string& line : e2e::Lines(folder / "timeline.csv")) {
    if (line.find(",InterludeScene") == std::string::npos) continue;
    char name[16];
    std::snprintf(name, sizeof name, "%06d.png", std::atoi(line.c_str()));
    Picture frame = ReadPng(folder / name);
    run = frame.rgb == previous.rgb ? run + 1 : 1;
    if (run > best_run) {
      best_run = run;
      best = frame;
    }
    previous = std::move(frame);
  }
  return best_run >= 20 ? best : Picture{};
}

// How many of the frame's 64,000 pixels the screenshot shows in another colour, each looked
// for at the middle of the block it becomes; and the margins must be black.
int Mismatches(const Picture& shot, const Picture& frame, const Placement& p, int tolerance) {
  if (shot.rgb.empty() || p.left + p.width > shot.width || p.top + p.height > shot.height)
    return 64000;
  int wrong = 0;
  for (int sy = 0; sy < 200; ++sy)
    for (int sx = 0; sx < 320; ++sx) {
      const int x = p.left + (2 * sx + 1) * p.width / 640;
      const int y = p.top + (2 * sy + 1) * p.height / 400;
      const uint32_t shown = shot.rgb[static_cast<size_t>(y) * shot.width + x];
      wrong += Distance(shown, frame.rgb[static_cast<size_t>(sy) * 320 + sx]) > tolerance;
    }
  for (int y = 0; y < shot.height; y += 3)
    for (int x = 0; x < shot.width; x += 3) {
      const bool inside = x >= p.left && x < p.left + p.width && y >= p.top && y < p.top + p.height;
      if (!inside) wrong += Distance(shot.rgb[static_cast<size_t>(y) * shot.width + x], 0) > 0;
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

  // The recording's stills: the interlude's text, and the last refresh, the closing picture,
  // which stands for the last second.
  {
    e2e::ChildProcess record({VILKUSET_PROGRAM, "--song", song, "--record", "rec/"}, {}, dir.Path(),
                             dir.Path() / "record.txt");
    const auto ending = record.Wait(30s);
    ASSERT_TRUE(ending && ending->code == 0) << "the recording failed";
  }
  std::vector<std::filesystem::path> frames;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "rec"))
    if (entry.path().extension() == ".png") frames.push_back(entry.path());
  ASSERT_FALSE(frames.empty());
  const std::vector<Picture> stills = {InterludeStill(dir.Path() / "rec"),
                                       ReadPng(*std::max_element(frames.begin(), frames.end()))};
  ASSERT_EQ(stills[0].width, 320) << "no interlude still in the recording";
  ASSERT_EQ(stills[1].width, 320);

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
