#include "tools/picturemaker/small_text.h"

#include <stdexcept>

#include "tools/picturemaker/text.h"

namespace picturemaker {

void SetLines(Canvas& canvas, std::span<const PlacedLine> lines, int strike, int left,
              uint8_t colour) {
  const Typeface face(TerminusBold(strike), strike);
  const int cap_height = face.Line("H").height;
  for (const PlacedLine& line : lines) {
    int baseline = 0;
    const Mask mask = face.Line(line.text, 0, &baseline);
    const int top = line.cap_top + cap_height - baseline;
    if (top < 0 || top + mask.height > kHeight || left + mask.width > kWidth) {
      throw std::runtime_error(std::string("line leaves the picture: ") + line.text);
    }
    canvas.Stamp(mask, left, top, colour);
  }
}

}  // namespace picturemaker
