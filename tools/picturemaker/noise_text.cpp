// The noise picture: seven lines of capitals in colour 255 over a still frame of the first
// plasma, so that the plasma seems to stop and the words appear over it.
#include <stdexcept>

#include "tools/picturemaker/drawings.h"
#include "tools/picturemaker/plasma_frame.h"
#include "tools/picturemaker/text.h"

namespace picturemaker {
namespace {

struct TextLine {
  const char* text;
  int top, bottom;  // rows the line must stay in
};

constexpr TextLine kLines[] = {
    {"FROZEN", 14, 33},       {"IN TIME", 40, 57},      {"EVERY DOT", 66, 83},
    {"STILL HOLDS", 93, 109}, {"ITS COLOUR", 117, 134}, {"UNTIL THE", 143, 162},
    {"BEAT MOVES", 168, 186},
};

constexpr int kLeft = 59;
constexpr int kRight = 288;
constexpr int kTextColour = 255;
constexpr int kEmPixels = 22;
constexpr int kTracking = 1;

}  // namespace

Canvas DrawNoiseText() {
  Canvas canvas = PlasmaFrame();
  const Typeface face(kBoldSans, kEmPixels);
  // Lines share one cap height; round letters may reach a row above or below it.
  const int cap_height = face.Line("H").height;
  for (const TextLine& line : kLines) {
    int baseline = 0;
    const Mask mask = face.Line(line.text, kTracking, &baseline);
    const int top = line.top + 1 + cap_height - baseline;
    if (top < line.top || top + mask.height - 1 > line.bottom || kLeft + mask.width - 1 > kRight) {
      throw std::runtime_error(std::string("noise text line does not fit: ") + line.text);
    }
    canvas.Stamp(mask, kLeft, top, kTextColour);
  }
  return canvas;
}

}  // namespace picturemaker
