// The flag scene's background: a greeting from the flag to the walkers below it, at the top
// left. Colour 255, which the flag scene shows white.
#include "tools/picturemaker/drawings.h"
#include "tools/picturemaker/small_text.h"

namespace picturemaker {

Canvas DrawFlagText() {
  static constexpr PlacedLine kLines[] = {
      {"Greetings", 3}, {"FROM THE", 19}, {"FLAG TO", 35}, {"ALL WHO", 51}, {"pass by", 67},
  };
  Canvas canvas;
  SetLines(canvas, kLines, 16, 0, 255);
  return canvas;
}

}  // namespace picturemaker
