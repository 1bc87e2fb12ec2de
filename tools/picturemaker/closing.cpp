// The closing picture: white text on black in three groups, the last a single line.
#include "tools/picturemaker/drawings.h"
#include "tools/picturemaker/small_text.h"

namespace picturemaker {

Canvas DrawClosing() {
  static constexpr PlacedLine kLines[] = {
      {"THAT WAS", 25},      {"VILKUSET", 49},  // the presentation's name
      {"320 X 200 AND", 90}, {"256 COLOURS", 114}, {"GOOD NIGHT", 155},
  };
  Canvas canvas;
  SetLines(canvas, kLines, 28, 32, 15);
  return canvas;
}

}  // namespace picturemaker
