// The renderer against a model of the terminal: the escapes it writes are replayed onto a grid
// of cells, and the cells are checked for colour, place and whether they were written at all.
#include "host/terminal/terminal_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::FitPicture;
using host::Frame;
using host::PictureArea;
using host::TerminalRenderer;
using host::TerminalSize;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// What a 24-bit colour terminal makes of the renderer's bytes.
class ScreenModel {
 public:
  struct Cell {
    uint32_t top = 0, bottom = 0;
    bool written = false;  // in the last Replay
  };
  explicit ScreenModel(TerminalSize size) : size_(size), cells_(size.cols * size.rows) {}

  void Replay(const std::string& bytes) {
    for (Cell& c : cells_) c.written = false;
    cleared_ = false;
    for (size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b') {
        ASSERT_EQ(bytes.at(i + 1), '[');
        size_t end = i + 2;
        while (end < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[end]))) ++end;
        Control(bytes.substr(i + 2, end - i - 2), bytes.at(end));
        i = end + 1;
      } else if (bytes.compare(i, 3, "\xE2\x96\x80") == 0) {
        Put(fg_, bg_);
        i += 3;
      } else {
        ASSERT_EQ(bytes[i], ' ') << "at byte " << i;
        Put(bg_, bg_);
        i += 1;
      }
    }
  }
  const Cell& At(int col, int row) const { return cells_.at(row * size_.cols + col); }
  int Written() const {
    int n = 0;
    for (const Cell& c : cells_) n += c.written;
    return n;
  }
  bool Cleared() const { return cleared_; }

 private:
  static std::vector<int> Params(const std::string& text) {
    std::vector<int> out{0};
    for (const char ch : text) {
      if (ch == ';')
        out.push_back(0);
      else
        out.back() = out.back() * 10 + (ch - '0');
    }
    return out;
  }
  void Control(const std::string& text, char op) {
    const std::vector<int> p = Params(text);
    if (op == 'H') {
      row_ = p.at(0) - 1;
      col_ = p.at(1) - 1;
    } else if (op == 'C') {
      col_ += std::max(1, p.at(0));
    } else if (op == 'J') {
      ASSERT_EQ(p.at(0), 2);
      for (Cell& c : cells_) c.top = c.bottom = bg_;
      cleared_ = true;
    } else if (op == 'm') {
      for (size_t k = 0; k < p.size(); ++k) {
        if (p[k] == 0) {
          fg_ = bg_ = 0;
        } else if (p[k] == 38 || p[k] == 48) {
          ASSERT_EQ(p.at(k + 1), 2);
          const uint32_t rgb = p.at(k + 2) << 16 | p.at(k + 3) << 8 | p.at(k + 4);
          (p[k] == 38 ? fg_ : bg_) = rgb;
          k += 4;
        } else {
          FAIL() << "unexpected SGR " << p[k];
        }
      }
    } else {
      FAIL() << "unexpected control " << op;
    }
  }
  void Put(uint32_t top, uint32_t bottom) {
    ASSERT_TRUE(row_ >= 0 && row_ < size_.rows && col_ >= 0 && col_ < size_.cols)
        << "cell " << col_ << "," << row_ << " is off the screen";
    Cell& c = cells_[row_ * size_.cols + col_];
    c = {top, bottom, true};
    ++col_;
  }

  TerminalSize size_;
  std::vector<Cell> cells_;
  int row_ = 0, col_ = 0;
  uint32_t fg_ = 0, bg_ = 0;
  bool cleared_ = false;
};

// Quarters of the screen in red, green (top), blue and white (bottom).
Frame Quarters() {
  Frame frame;
  frame.number = 1;
  frame.mode = platform::kMode13h;
  frame.dac[1] = {63, 0, 0};
  frame.dac[2] = {0, 63, 0};
  frame.dac[3] = {0, 0, 63};
  frame.dac[4] = {63, 63, 63};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      frame.pixels[y * 320 + x] = static_cast<uint8_t>((y < 100 ? 1 : 3) + (x < 160 ? 0 : 1));
  return frame;
}

struct FitCase {
  TerminalSize terminal;
  PictureArea area;
};
class FitPictureTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitPictureTest, FillsOneSideAt4To3AndCentres) {
  EXPECT_EQ(FitPicture(GetParam().terminal), GetParam().area);
}
INSTANTIATE_TEST_SUITE_P(Sizes, FitPictureTest,
                         testing::Values(FitCase{{80, 25}, {6, 0, 67, 25}},
                                         FitCase{{200, 60}, {20, 0, 160, 60}},
                                         FitCase{{40, 15}, {0, 0, 40, 15}},
                                         FitCase{{100, 100}, {0, 31, 99, 37}},
                                         FitCase{{400, 400}, {0, 125, 400, 150}},
                                         // An absurd terminal: the largest picture, centred.
                                         FitCase{{16000, 32000}, {6560, 15460, 2880, 1080}}));

TEST(TerminalRenderer, DrawsEachCellsTwoPixelsInTheirColoursInsideTheMargins) {
  const TerminalSize size{80, 25};
  TerminalRenderer renderer(size);
  ScreenModel screen(size);
  std::string bytes;
  renderer.Render(Quarters(), bytes);
  screen.Replay(bytes);
  ASSERT_TRUE(screen.Cleared());

  struct Expect {
    int col, row;
    uint32_t top, bottom;
  };
  // The picture spans columns 6..72; row 12 holds pixel rows 24 and 25 of 50, astride the middle.
  for (const Expect& e : {Expect{6, 0, kRed, kRed}, Expect{72, 0, kGreen, kGreen},
                          Expect{6, 12, kRed, kBlue}, Expect{72, 12, kGreen, kWhite},
                          Expect{6, 24, kBlue, kBlue}, Expect{72, 24, kWhite, kWhite}}) {
    const ScreenModel::Cell& cell = screen.At(e.col, e.row);
    EXPECT_TRUE(cell.written) << e.col << "," << e.row;
    EXPECT_EQ(cell.top, e.top) << e.col << "," << e.row;
    EXPECT_EQ(cell.bottom, e.bottom) << e.col << "," << e.row;
  }
  for (const int margin : {0, 5, 73, 79}) {
    EXPECT_FALSE(screen.At(margin, 10).written) << "column " << margin;
    EXPECT_EQ(screen.At(margin, 10).top, 0u) << "the margins are cleared black";
  }
  EXPECT_EQ(screen.Written(), 67 * 25);
}

TEST(TerminalRenderer, RewritesOnlyTheCellsThatChanged) {
  const TerminalSize size{80, 25};
  TerminalRenderer renderer(size);
  ScreenModel screen(size);
  Frame frame = Quarters();
  std::string bytes;
  renderer.Render(frame, bytes);
  screen.Replay(bytes);

  bytes.clear();
  ++frame.number;
  renderer.Render(frame, bytes);
  EXPECT_EQ(bytes, "") << "an unchanged picture costs nothing";

  // A white square in the red quarter: pixels 40..47 across (touching columns 8..10 of the
  // picture's 67) and rows 40..47 (pixel rows 10 and 11 of 50: cell row 5).
  for (int y = 40; y < 48; ++y)
    for (int x = 40; x < 48; ++x) frame.pixels[y * 320 + x] = 4;
  ++frame.number;
  renderer.Render(frame, bytes);
  screen.Replay(bytes);
  EXPECT_FALSE(screen.Cleared());
  EXPECT_EQ(screen.Written(), 3) << "only the cells the square touches";
  EXPECT_TRUE(screen.At(6 + 9, 5).written);
  EXPECT_EQ(screen.At(6 + 9, 5).top, kWhite);
  EXPECT_FALSE(screen.At(6 + 9, 7).written);

  // A colour change reaches every cell drawn in it, though no pixel changed.
  frame.dac[1] = {0, 0, 0};
  bytes.clear();
  renderer.Render(frame, bytes);
  screen.Replay(bytes);
  EXPECT_EQ(screen.At(6, 0).top, 0u);
  EXPECT_FALSE(screen.At(72, 0).written) << "the green quarter stays";
}

class LatticeTest : public testing::TestWithParam<TerminalSize> {};

TEST_P(LatticeTest, AveragesDotsInLinearLightSoTheLatticeKeepsItsBrightnessEverywhere) {
  // The plasmas' lattice: one white pixel in each 2 x 2, the rest black. A quarter of white's
  // light is sRGB 137 (a cell averaging 5 pixels across holds 2 or 3 dots: 124..150); sampling
  // single pixels would give white or black, averaging the encoded values 64, and a cell over
  // a single row or column of the lattice would stripe the picture black and grey.
  Frame frame;
  frame.mode = platform::kMode13h;
  frame.dac[0] = {0, 0, 0};
  frame.dac[15] = {63, 63, 63};
  for (int y = 0; y < 200; y += 2)
    for (int x = 0; x < 320; x += 2) frame.pixels[y * 320 + x] = 15;
  const TerminalSize size = GetParam();
  TerminalRenderer renderer(size);
  ScreenModel screen(size);
  std::string bytes;
  renderer.Render(frame, bytes);
  screen.Replay(bytes);
  const PictureArea& area = renderer.Area();
  for (int row = area.top; row < area.top + area.rows; ++row) {
    for (int col = area.left; col < area.left + area.cols; ++col) {
      for (const uint32_t half : {screen.At(col, row).top, screen.At(col, row).bottom}) {
        ASSERT_GE(static_cast<int>(half & 0xFF), 120) << col << "," << row;
        ASSERT_LE(static_cast<int>(half & 0xFF), 155) << col << "," << row;
        ASSERT_EQ(half >> 16, half & 0xFF) << "grey";
      }
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Sizes, LatticeTest,
                         testing::Values(TerminalSize{80, 25}, TerminalSize{200, 60},
                                         TerminalSize{400, 150}));

TEST(TerminalRenderer, TextModeShowsBlack) {
  Frame frame = Quarters();
  frame.mode = platform::kMode03h;
  TerminalRenderer renderer({80, 25});
  ScreenModel screen({80, 25});
  std::string bytes;
  renderer.Render(frame, bytes);
  screen.Replay(bytes);
  EXPECT_EQ(screen.At(6, 0).top, 0u);
  EXPECT_EQ(screen.At(72, 24).bottom, 0u);
}

TEST(TerminalRenderer, ANewSizeClearsAndRedrawsEverythingAtTheNewPlace) {
  TerminalRenderer renderer({80, 25});
  std::string bytes;
  const Frame frame = Quarters();
  renderer.Render(frame, bytes);

  const TerminalSize size{200, 60};
  renderer.Resize(size);
  ScreenModel screen(size);
  bytes.clear();
  renderer.Render(frame, bytes);
  screen.Replay(bytes);
  EXPECT_TRUE(screen.Cleared());
  EXPECT_EQ(screen.Written(), 160 * 60);
  EXPECT_EQ(screen.At(20, 0).top, kRed);
  EXPECT_EQ(screen.At(179, 59).bottom, kWhite);
  EXPECT_FALSE(screen.At(19, 0).written);
  EXPECT_FALSE(screen.At(180, 0).written);
}

}  // namespace
