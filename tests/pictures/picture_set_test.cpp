// The seven embedded pictures against the layout and colour use the scenes rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "pictures/pictures.h"
#include "tests/pictures/plasma_dots.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
// The flag scene copies only this much of a walk frame into its band.
constexpr int kShownWalkBytes = 20000;

struct Box {
  int left, right, top, bottom;  // inclusive
};

// Pixels of these colours must all lie within the box.
struct Ink {
  std::set<int> colours;
  Box box;
};

struct Rows {
  int top, bottom;
};

struct PictureCase {
  const char* name;
  const uint8_t* pixels;
  std::vector<Ink> inks;           // every colour a picture may use besides its background
  std::set<int> required;          // colours that must actually appear
  std::vector<Rows> lines;         // rows of its lines of text or figures
  int left_edge = -1;              // exact first column of the ink, -1 if not fixed
  bool plasma_background = false;  // background is the first plasma's dots, not colour 0
};

std::set<int> Span(int from, int to) {
  std::set<int> s;
  for (int c = from; c <= to; ++c) s.insert(c);
  return s;
}

std::set<int> OutlineColours() {
  std::set<int> s = {7, 8, 15, 31};
  for (int c : Span(17, 20)) s.insert(c);
  for (int c : Span(22, 30)) s.insert(c);
  return s;
}

std::vector<PictureCase> Cases() {
  return {
      {"CreditsPicture",
       CreditsPicture,
       {{{1}, {3, 202, 0, 33}},
        {{3}, {37, 192, 43, 82}},
        {{2}, {123, 306, 93, 132}},
        {{4}, {26, 273, 141, 192}}},
       {1, 2, 3, 4},
       {{0, 33}, {43, 82}, {93, 132}, {141, 192}}},
      {"NoiseTextPicture",
       NoiseTextPicture,
       {{{255}, {59, 288, 14, 186}}},
       {255},
       {{14, 33}, {40, 57}, {66, 83}, {93, 109}, {117, 134}, {143, 162}, {168, 186}},
       59,
       true},
      {"OutlineWordPicture",
       OutlineWordPicture,
       {{OutlineColours(), {9, 292, 0, 121}}},
       {7, 8, 15, 31},
       {{0, 121}}},
      {"FlagTextPicture",
       FlagTextPicture,
       {{{255}, {0, 85, 3, 79}}},
       {255},
       {{3, 15}, {19, 28}, {35, 44}, {51, 60}, {67, 79}}},
      {"WalkFrameA", WalkFrameA, {{{255}, {0, 67, 0, 64}}}, {255}, {{0, 64}}},
      {"WalkFrameB", WalkFrameB, {{{255}, {0, 69, 0, 64}}}, {255}, {{0, 64}}},
      {"ClosingPicture",
       ClosingPicture,
       {{{15}, {32, 289, 25, 174}}},
       {15},
       {{25, 66}, {90, 131}, {155, 174}},
       32},
  };
}

void PrintTo(const PictureCase& c, std::ostream* os) {
  *os << c.name;
}

uint8_t Pixel(const uint8_t* pixels, int x, int y) {
  return pixels[y * kWidth + x];
}

uint8_t Background(const PictureCase& c, int x, int y) {
  // The plasma's 159 columns of dots end at x = 316.
  if (!c.plasma_background || x % 2 != 0 || y % 2 != 0 || x > 316) return 0;
  return PlasmaDot(x, y);
}

bool IsInk(const PictureCase& c, int x, int y) {
  return Pixel(c.pixels, x, y) != Background(c, x, y);
}

class PictureSet : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureSet, UsesOnlyItsColoursEachWithinItsBox) {
  const PictureCase& c = GetParam();
  std::set<int> seen;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!IsInk(c, x, y)) continue;
      const int colour = Pixel(c.pixels, x, y);
      seen.insert(colour);
      const auto ink = std::find_if(c.inks.begin(), c.inks.end(),
                                    [&](const Ink& i) { return i.colours.count(colour) != 0; });
      ASSERT_NE(ink, c.inks.end()) << "colour " << colour << " at (" << x << ", " << y << ")";
      const Box& b = ink->box;
      ASSERT_TRUE(x >= b.left && x <= b.right && y >= b.top && y <= b.bottom)
          << "colour " << colour << " at (" << x << ", " << y << ") is outside its box";
    }
  }
  for (int colour : c.required) EXPECT_EQ(seen.count(colour), 1u) << "colour " << colour;
}

// Every row with ink lies in one of the picture's lines and every line has ink; where the
// left edge is fixed, the ink starts exactly there.
TEST_P(PictureSet, InkFillsItsLinesAndStartsAtItsLeftEdge) {
  const PictureCase& c = GetParam();
  std::vector<bool> line_has_ink(c.lines.size(), false);
  int first_column = kWidth;
  for (int y = 0; y < kHeight; ++y) {
    bool row_has_ink = false;
    for (int x = 0; x < kWidth; ++x) {
      if (IsInk(c, x, y)) {
        row_has_ink = true;
        first_column = std::min(first_column, x);
      }
    }
    if (!row_has_ink) continue;
    const auto line = std::find_if(c.lines.begin(), c.lines.end(),
                                   [&](const Rows& r) { return y >= r.top && y <= r.bottom; });
    ASSERT_NE(line, c.lines.end()) << "ink in row " << y << " outside the lines";
    line_has_ink[line - c.lines.begin()] = true;
  }
  for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_TRUE(line_has_ink[i]) << "line " << i;
  if (c.left_edge >= 0) {
    EXPECT_EQ(first_column, c.left_edge);
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureSet, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<PictureCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST(PictureBlocks, EachIsOneWholeScreen) {
  EXPECT_EQ(kPictureBytes, kWidth * kHeight);
  for (size_t size :
       {sizeof(CreditsPicture), sizeof(NoiseTextPicture), sizeof(OutlineWordPicture),
        sizeof(FlagTextPicture), sizeof(WalkFrameA), sizeof(WalkFrameB), sizeof(ClosingPicture)}) {
    EXPECT_EQ(size, static_cast<size_t>(kPictureBytes));
  }
}

// The credits light colours 1..4 in turn; read top to bottom that must be role, handle, role,
// handle, so the lines from the top are 1, 3, 2, 4, one colour each, not overlapping.
TEST(CreditsPicture, LineColoursTopToBottomAre1324) {
  std::vector<int> order;
  for (int y = 0; y < kHeight; ++y) {
    std::set<int> row;
    for (int x = 0; x < kWidth; ++x) {
      if (const int c = Pixel(CreditsPicture, x, y); c != 0) row.insert(c);
    }
    ASSERT_LE(row.size(), 1u) << "two lines share row " << y;
    if (!row.empty() && (order.empty() || order.back() != *row.begin())) {
      order.push_back(*row.begin());
    }
  }
  EXPECT_EQ(order, (std::vector<int>{1, 3, 2, 4}));
}

// The slide and the melt draw row 0 out into the last band left of the word.
TEST(OutlineWordPicture, RowZeroIsTheTopOfOneLetter) {
  for (int x = 0; x < kWidth; ++x) {
    const int c = Pixel(OutlineWordPicture, x, 0);
    if (x == 169 || x == 180) {
      EXPECT_EQ(c, 8) << "x " << x;
    } else if (x > 169 && x < 180) {
      EXPECT_TRUE(c == 15 || c == 31) << "x " << x << " holds " << c;
    } else {
      EXPECT_EQ(c, 0) << "x " << x;
    }
  }
}

// The worked dots of the first plasma's frame, which also check the formula of this test.
TEST(NoiseTextPicture, HoldsTheWorkedPlasmaDots) {
  struct Dot {
    int x, y, colour;
  };
  for (const Dot& d :
       {Dot{0, 0, 210}, Dot{2, 0, 12}, Dot{0, 2, 214}, Dot{2, 2, 16}, Dot{316, 198, 202}}) {
    EXPECT_EQ(PlasmaDot(d.x, d.y), d.colour) << d.x << ", " << d.y;
    EXPECT_EQ(Pixel(NoiseTextPicture, d.x, d.y), d.colour) << d.x << ", " << d.y;
  }
}

// Only the first 20,000 bytes of a walk frame ever reach the screen: both poses, and all that
// changes between them, must lie there.
TEST(WalkFrames, EverythingShownLiesInTheCopiedBytes) {
  int differing = 0;
  for (int i = 0; i < kPictureBytes; ++i) {
    if (WalkFrameA[i] != WalkFrameB[i]) {
      ++differing;
      EXPECT_LT(i, kShownWalkBytes) << "frames differ at byte " << i;
    }
    EXPECT_TRUE(i < kShownWalkBytes || (WalkFrameA[i] == 0 && WalkFrameB[i] == 0))
        << "ink at byte " << i;
  }
  EXPECT_GT(differing, 0) << "the two poses are the same";
}

}  // namespace
