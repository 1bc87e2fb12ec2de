// The credits: two role words and two invented handles, one line per colour. Each line lights
// on its own beat, so every word is set as large as its band allows.
#include <stdexcept>

#include "tools/picturemaker/drawings.h"
#include "tools/picturemaker/text.h"

namespace picturemaker {
namespace {

struct CreditLine {
  const char* text;
  uint8_t colour;
  int left, right, top, bottom;  // the band the word must stay in
};

// Top to bottom; the scene lights colours 1, 2, 3, 4 in turn: role, handle, role, handle.
constexpr CreditLine kLines[] = {
    {"CODE", 1, 3, 202, 0, 33},
    {"MUSIC", 3, 37, 192, 43, 82},
    {"KVORP", 2, 123, 306, 93, 132},
    {"ZIMBLO", 4, 26, 273, 141, 192},
};

constexpr int kTracking = 3;  // a little air between heavy capitals

// The word at the largest size whose ink fits the band.
Mask LargestFitting(const CreditLine& line) {
  for (int size = 96; size >= 8; --size) {
    Typeface face(kBoldSans, size);
    Mask word = face.Line(line.text, kTracking);
    if (word.width <= line.right - line.left + 1 && word.height <= line.bottom - line.top + 1) {
      return word;
    }
  }
  throw std::runtime_error(std::string("credit line does not fit: ") + line.text);
}

}  // namespace

Canvas DrawCredits() {
  Canvas canvas;
  for (const CreditLine& line : kLines) {
    const Mask word = LargestFitting(line);
    // Centred in its band, so the lines stagger as the bands do.
    const int left = line.left + (line.right - line.left + 1 - word.width) / 2;
    const int top = line.top + (line.bottom - line.top + 1 - word.height) / 2;
    canvas.Stamp(word, left, top, line.colour);
  }
  return canvas;
}

}  // namespace picturemaker
