#pragma once
// Left-aligned lines of bitmap text whose capitals start on given rows.
#include <span>

#include "tools/picturemaker/canvas.h"

namespace picturemaker {

struct PlacedLine {
  const char* text;
  int cap_top;  // row of the top of the capitals
};

// Sets each line in the Terminus bold strike of that height, ink starting at column left.
// Throws std::runtime_error when a line leaves the canvas.
void SetLines(Canvas& canvas, std::span<const PlacedLine> lines, int strike, int left,
              uint8_t colour);

}  // namespace picturemaker
