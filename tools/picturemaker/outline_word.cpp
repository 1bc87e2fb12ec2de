// The outline word: big hollow letters drawn with a 4.4-pixel pen along the edges of a bold
// font's letters, each letter tilted and lifted a little as a hand would draw them. Pen pixels
// are white (15 on outer edges, 31 on inner ones), partly covered pixels take the grey nearest
// to their share. The top of the C alone reaches row 0; the slide and the melt later draw that
// 12-pixel run out into the band that is the last thing left of the word.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "tools/picturemaker/brush.h"
#include "tools/picturemaker/drawings.h"
#include "tools/picturemaker/glyph_outlines.h"
#include "tools/picturemaker/text.h"

namespace picturemaker {
namespace {

constexpr char kWord[] = "DISCO?";
constexpr int kTopLetter = 3;  // the C
constexpr double kPenRadius = 2.2;
constexpr uint8_t kOuterPen = 15;
constexpr uint8_t kInnerPen = 31;

// Where the word may go: columns 9..292, rows 0..121, less the pen's reach.
constexpr double kLeft = 9 + 3, kRight = 292 - 3, kBottom = 121 - 3;
constexpr double kHeightPx = 112;     // the tallest letter's contour, top to bottom
constexpr double kRunCentre = 174.5;  // of the 12-pixel run at row 0 (columns 169..180)
constexpr int kMargin = 12;           // drawing room above row 0, cut off later

// How the hand moved each letter: tilt in degrees, drop in pixels (the C drops least).
constexpr double kTilt[] = {-3, 2, -2.5, 0, 3, -4};
constexpr double kDrop[] = {3, 5, 2.5, 0, 4, 3};

// Greys of the default palette that edges may use, by their 6-bit level: 8 and 7, and the
// grey ramp 17..30 (16 is black, 31 white). Ramp entry 21 (level 17) is left out; 20 and 8
// (levels 14 and 21) cover that share.
struct Grey {
  uint8_t index;
  int level;
};
constexpr Grey kGreys[] = {{17, 5},  {18, 8},  {19, 11}, {20, 14}, {22, 20},
                           {8, 21},  {23, 24}, {24, 28}, {25, 32}, {26, 36},
                           {27, 40}, {7, 42},  {28, 45}, {29, 50}, {30, 56}};

uint8_t EdgeColour(int covered, uint8_t pen) {
  constexpr int kAll = Brush::kSub * Brush::kSub;
  if (covered * 8 >= kAll * 7) return pen == 2 ? kInnerPen : kOuterPen;
  if (covered * 16 < kAll) return 0;
  const int level = (63 * covered + kAll / 2) / kAll;
  const Grey* best = &kGreys[0];
  for (const Grey& g : kGreys) {
    if (std::abs(g.level - level) < std::abs(best->level - level)) best = &g;
  }
  return best->index;
}

// A slow, smooth waver of the hand, different for each letter.
Point Waver(Point p, int letter) {
  return {p.x + 0.7 * std::sin(p.y * 0.13 + letter * 1.7),
          p.y + 0.6 * std::sin(p.x * 0.11 + letter * 2.3)};
}

}  // namespace

Canvas DrawOutlineWord() {
  std::vector<Contour> contours = WordContours(kBoldSansCondensed, kWord, 120);
  double min_x = 1e9, max_x = -1e9, min_y = 1e9, max_y = -1e9;
  double top_x = 0;  // the C's highest point
  double top_y = -1e9;
  for (const Contour& c : contours) {
    for (const Point& p : c.points) {
      min_x = std::min(min_x, p.x);
      max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y);
      max_y = std::max(max_y, p.y);
      if (c.letter == kTopLetter && p.y > top_y) {
        top_y = p.y;
        top_x = p.x;
      }
    }
  }
  // Squeeze the word sideways so that it spans the width with the C's top on the run's centre.
  const double scale_y = kHeightPx / (max_y - min_y);
  const double scale_x =
      std::min((kRunCentre - kLeft) / (top_x - min_x), (kRight - kRunCentre) / (max_x - top_x));
  auto place = [&](Point p) {
    return Point{kRunCentre + (p.x - top_x) * scale_x, kBottom - (p.y - min_y) * scale_y};
  };

  // Each letter's tilt turns about its own centre.
  std::vector<Point> centres(sizeof(kWord) - 1, Point{0, 0});
  std::vector<int> counts(centres.size(), 0);
  for (const Contour& c : contours) {
    for (const Point& p : c.points) {
      const Point q = place(p);
      centres[c.letter].x += q.x;
      centres[c.letter].y += q.y;
      ++counts[c.letter];
    }
  }
  for (size_t i = 0; i < centres.size(); ++i) {
    centres[i] = {centres[i].x / counts[i], centres[i].y / counts[i]};
  }

  Brush brush(kWidth, kHeight + kMargin, -kMargin);
  for (const Contour& c : contours) {
    const double angle = kTilt[c.letter] * std::numbers::pi / 180;
    const Point centre = centres[c.letter];
    std::vector<Point> path;
    for (const Point& p : c.points) {
      const Point q = place(p);
      const double dx = q.x - centre.x, dy = q.y - centre.y;
      path.push_back(Waver({centre.x + dx * std::cos(angle) - dy * std::sin(angle),
                            centre.y + dx * std::sin(angle) + dy * std::cos(angle) +
                                kDrop[c.letter] - (kBottom - kHeightPx)},
                           c.letter));
    }
    const uint8_t pen = c.hole ? 2 : 1;
    for (size_t i = 0; i < path.size(); ++i) {
      brush.Stroke(path[i], path[(i + 1) % path.size()], kPenRadius, kPenRadius, pen);
    }
  }

  // The first row whose run of ink is 12 pixels long becomes row 0; all above it is cut off.
  std::vector<uint8_t> colours(static_cast<size_t>(kWidth) * brush.height(), 0);
  for (int y = 0; y < brush.height(); ++y) {
    for (int x = 0; x < kWidth; ++x) {
      colours[y * kWidth + x] = EdgeColour(brush.Covered(x, y), brush.MainPen(x, y));
    }
  }
  int first_row = -1;
  for (int y = 0; y < brush.height() && first_row < 0; ++y) {
    int run = 0;
    for (int x = 0; x < kWidth; ++x) {
      run = colours[y * kWidth + x] != 0 ? run + 1 : 0;
      if (run >= 12) first_row = y;
    }
  }
  if (first_row < 0) throw std::runtime_error("the outline word has no 12-pixel run");

  Canvas canvas;
  for (int y = 1; y < kHeight && y + first_row < brush.height(); ++y) {
    for (int x = 0; x < kWidth; ++x) canvas.At(x, y) = colours[(y + first_row) * kWidth + x];
  }
  // Row 0: the C's top alone, grey at both ends.
  canvas.At(169, 0) = 8;
  for (int x = 170; x <= 179; ++x) canvas.At(x, 0) = kOuterPen;
  canvas.At(180, 0) = 8;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (canvas.At(x, y) != 0 && (x < 9 || x > 292 || y > 121)) {
        throw std::runtime_error("the outline word leaves columns 9..292, rows 0..121");
      }
    }
  }
  return canvas;
}

}  // namespace picturemaker
