#pragma once
// The contours of a word's letters, taken from a font's outlines, for drawing by hand.
#include <string>
#include <string_view>
#include <vector>

#include "tools/picturemaker/brush.h"

namespace picturemaker {

struct Contour {
  int letter;                 // index of the letter in the word
  bool hole;                  // the inside of a letter (the counter of an O), not its outer edge
  std::vector<Point> points;  // closed polyline in font units, y up
};

// The word laid out with the font's advances and kerning plus tracking (font units), curves
// cut into short straight pieces.
std::vector<Contour> WordContours(const std::string& font_path, std::string_view word,
                                  double tracking);

}  // namespace picturemaker
