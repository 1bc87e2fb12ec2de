// The flag scene's background: a short greeting at the top left, beside the waving flag and
// above the walkers. Colour 255, which the flag scene shows white.
#include "tools/picturemaker/drawings.h"
#include "tools/picturemaker/small_text.h"

namespace picturemaker {

Canvas DrawFlagText() {
  static constexpr PlacedLine kLines[] = {
      {"Greetings", 3}, {"TO ALL", 19}, {"WALKERS", 35}, {"UNDER THE", 51}, {"blue flag", 67},
  };
  Canvas canvas;
  SetLines(canvas, kLines, 16, 0, 255);
  return canvas;
}

}  // namespace picturemaker
