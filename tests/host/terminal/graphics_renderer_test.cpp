// The sixel and kitty outputs against a model graphics terminal that decodes what they write:
// the picture lands at 4:3 in its place, every source pixel shows in its colour, the margins are
// black, and nothing is sent for a refresh that shows the same.
#include "host/terminal/graphics_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/host/terminal/graphics_screen.h"

namespace {

using host::CellPixels;
using host::FitGraphics;
using host::Frame;
using host::GraphicsPlacement;
using host::GraphicsRenderer;
using host::TerminalGraphics;
using host::TerminalSize;
using terminaltest::GraphicsScreen;

uint32_t Widened(platform::Rgb6 c) {
  auto w = [](uint8_t v) { return static_cast<uint32_t>(v << 2 | v >> 4); };
  return w(c.r) << 16 | w(c.g) << 8 | w(c.b);
}

// Every pixel a colour of its own among its eight neighbours, and 256 distinct colours: a pixel
// shown one place off shows the wrong colour.
Frame Lattice() {
  Frame frame;
  frame.number = 1;
  frame.mode = platform::kMode13h;
  for (int i = 0; i < 256; ++i)
    frame.dac[i] = {static_cast<uint8_t>(i >> 2), static_cast<uint8_t>((i & 3) * 21),
                    static_cast<uint8_t>((i * 37) & 63)};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) frame.pixels[y * 320 + x] = static_cast<uint8_t>(x * 7 + y * 31);
  return frame;
}

int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    d = std::max(
        d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return d;
}

struct GraphicsCase {
  std::string name;
  TerminalGraphics kind;
  TerminalSize terminal;
  CellPixels cell;
};
void PrintTo(const GraphicsCase& c, std::ostream* out) {
  *out << c.name;
}

class GraphicsOutput : public testing::TestWithParam<GraphicsCase> {
 protected:
  // Sixel colours are whole percentages: a level can be up to 1.3 off.
  int Tolerance() const { return GetParam().kind == TerminalGraphics::kSixel ? 2 : 0; }
  GraphicsScreen NewScreen() const {
    const GraphicsCase& c = GetParam();
    return GraphicsScreen(c.terminal.cols, c.terminal.rows, c.cell.width, c.cell.height);
  }

  // The placement's rectangle holds the frame scaled; everything else is black.
  void ExpectShows(const GraphicsScreen& screen, const GraphicsRenderer& renderer,
                   const Frame& frame) const {
    ASSERT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    EXPECT_EQ(screen.ScrollingImages(), 0);
    const GraphicsPlacement& p = renderer.Placement();
    const int left = p.col * GetParam().cell.width + p.x_offset;
    const int top = p.row * GetParam().cell.height + p.y_offset;
    int off_place = 0;
    for (int y = 0; y < screen.Height(); ++y)
      for (int x = 0; x < screen.Width(); ++x) {
        const bool inside = x >= left && x < left + p.width && y >= top && y < top + p.height;
        if (!inside && screen.At(x, y) != 0) ++off_place;
      }
    EXPECT_EQ(off_place, 0) << "pixels outside the picture that are not black";

    auto source = [&](int sx, int sy) {
      return frame.mode == platform::kMode13h ? Widened(frame.dac[frame.pixels[sy * 320 + sx]])
                                              : 0u;
    };
    // Each source pixel shows at the middle of the block it becomes, where the picture is at
    // least the frame's size (a smaller one must leave some out).
    int wrong = 0;
    const bool every_pixel = p.width >= 320 && p.height >= 200;
    for (int sy = 0; every_pixel && sy < 200; ++sy)
      for (int sx = 0; sx < 320; ++sx) {
        const int x = left + (2 * sx + 1) * p.width / 640, y = top + (2 * sy + 1) * p.height / 400;
        if (Distance(screen.At(x, y), source(sx, sy)) > Tolerance()) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "source pixels not shown in their colour, of 64000";
    // And every picture pixel shows one of the source pixels it covers.
    int stray = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const uint32_t shown = screen.At(left + x, top + y);
        bool found = false;
        for (int sy = y * 200 / p.height; sy <= std::min(199, (y + 1) * 200 / p.height); ++sy)
          for (int sx = x * 320 / p.width; sx <= std::min(319, (x + 1) * 320 / p.width); ++sx)
            found = found || Distance(shown, source(sx, sy)) <= Tolerance();
        stray += !found;
      }
    EXPECT_EQ(stray, 0) << "picture pixels in a colour of no source pixel under them";
  }
};

TEST_P(GraphicsOutput, DecodesToTheFrameScaledInItsPlace) {
  const GraphicsCase& c = GetParam();
  GraphicsRenderer renderer(c.kind, c.terminal, c.cell);
  GraphicsScreen screen = NewScreen();
  std::string bytes;
  const Frame frame = Lattice();
  renderer.Render(frame, bytes);
  screen.Replay(bytes);
  ExpectShows(screen, renderer, frame);
}

TEST_P(GraphicsOutput, SendsAPictureOnlyWhenTheRefreshShowsSomethingElse) {
  const GraphicsCase& c = GetParam();
  GraphicsRenderer renderer(c.kind, c.terminal, c.cell);
  GraphicsScreen screen = NewScreen();
  std::string bytes;
  Frame frame = Lattice();
  renderer.Render(frame, bytes);
  screen.Replay(bytes);

  frame.number = 2;  // the same picture a refresh later
  bytes.clear();
  renderer.Render(frame, bytes);
  EXPECT_EQ(bytes, "");

  frame.dac[frame.pixels[0]] = {63, 63, 63};  // one colour changed
  bytes.clear();
  renderer.Render(frame, bytes);
  screen.Replay(bytes);
  ExpectShows(screen, renderer, frame);

  Frame text;  // text mode: blank, whatever its memory holds
  text.pixels = frame.pixels;
  bytes.clear();
  renderer.Render(text, bytes);
  screen.Replay(bytes);
  ExpectShows(screen, renderer, text);
  text.pixels[5] ^= 1;
  bytes.clear();
  renderer.Render(text, bytes);
  EXPECT_EQ(bytes, "");

  // Another size: the screen is erased and the picture drawn at its new place.
  renderer.Resize({c.terminal.cols, c.terminal.rows}, c.cell);
  bytes.clear();
  renderer.Render(frame, bytes);
  EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);
  screen.Replay(bytes);
  ExpectShows(screen, renderer, frame);
}

TEST_P(GraphicsOutput, LeavesNoImageBehind) {
  const GraphicsCase& c = GetParam();
  GraphicsRenderer renderer(c.kind, c.terminal, c.cell);
  GraphicsScreen screen = NewScreen();
  std::string bytes;
  renderer.Render(Lattice(), bytes);
  renderer.Leave(bytes);
  screen.Replay(bytes);
  ASSERT_TRUE(screen.Errors().empty()) << screen.Errors().front();
  // A sixel image is the screen's contents, which leaving the alternate screen drops.
  EXPECT_EQ(screen.Placements(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, GraphicsOutput,
    testing::Values(
        GraphicsCase{"Sixel80x25", TerminalGraphics::kSixel, {80, 25}, {10, 20}},
        GraphicsCase{"Kitty80x25", TerminalGraphics::kKitty, {80, 25}, {10, 20}},
        GraphicsCase{"Sixel200x60", TerminalGraphics::kSixel, {200, 60}, {9, 18}},
        GraphicsCase{"Kitty200x60", TerminalGraphics::kKitty, {200, 60}, {9, 18}},
        // Cells of odd sizes, a picture smaller than the frame, and one limited by the width.
        GraphicsCase{"SixelSmallOddCells", TerminalGraphics::kSixel, {40, 15}, {7, 13}},
        GraphicsCase{"KittySmallOddCells", TerminalGraphics::kKitty, {40, 15}, {7, 13}},
        GraphicsCase{"SixelTall", TerminalGraphics::kSixel, {50, 40}, {8, 17}},
        GraphicsCase{"KittyTall", TerminalGraphics::kKitty, {50, 40}, {8, 17}}),
    [](const auto& test) { return test.param.name; });

struct FitCase {
  TerminalSize terminal;
  CellPixels cell;
  bool cell_aligned;
  GraphicsPlacement placement;
};
void PrintTo(const FitCase& c, std::ostream* out) {
  *out << c.terminal.cols << "x" << c.terminal.rows << " cells of " << c.cell.width << "x"
       << c.cell.height << (c.cell_aligned ? ", at a cell's corner" : "");
}
class FitGraphicsTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitGraphicsTest, TakesTheLargest4To3AreaCentred) {
  const FitCase& c = GetParam();
  EXPECT_EQ(FitGraphics(c.terminal, c.cell, c.cell_aligned), c.placement);
}
INSTANTIATE_TEST_SUITE_P(
    Sizes, FitGraphicsTest,
    testing::Values(
        // 800 x 500 pixels: the height rules, centred to the pixel.
        FitCase{{80, 25}, {10, 20}, false, {6, 0, 6, 0, 667, 500}},
        // Sixel: at a cell's corner, the last row and a part band kept free (480 of 500).
        FitCase{{80, 25}, {10, 20}, true, {8, 0, 0, 0, 640, 480}},
        FitCase{{80, 25}, {9, 19}, true, {6, 0, 0, 0, 608, 456}},
        // 400 x 800 pixels: the width rules.
        FitCase{{40, 40}, {10, 20}, false, {0, 12, 0, 10, 400, 300}},
        FitCase{{40, 40}, {10, 20}, true, {0, 12, 0, 0, 400, 300}},
        // An absurd terminal: the largest picture, 2880 x 2160, centred.
        FitCase{{16000, 32000}, {10, 20}, false, {7856, 15946, 0, 0, 2880, 2160}},
        FitCase{{16000, 32000}, {10, 20}, true, {7856, 15945, 0, 0, 2880, 2160}},
        FitCase{{65535, 65535}, {1, 1}, false, {31327, 31687, 0, 0, 2880, 2160}},
        FitCase{{65535, 65535},
                {1000000, 1000000},
                false,
                {32767, 32767, 498560, 498920, 2880, 2160}}));

}  // namespace
