#include "tools/picturemaker/plasma_frame.h"

#include <cmath>

namespace picturemaker {
namespace {

// The start-up wave tables: RowWave = round(20 sin(17 i / 255)), ColWave = round(38 cos(14 i /
// 255)), i = 1..255, rounded half away from zero (std::lround does that).
int RowWave(int i) {
  return static_cast<int>(std::lround(20.0 * std::sin(17.0 * i / 255.0)));
}
int ColWave(int i) {
  return static_cast<int>(std::lround(38.0 * std::cos(14.0 * i / 255.0)));
}

// Column 0 reads the slot before ColWave[1], which is RowWave[255]; row 0 reads a slot outside
// the tables, whose value in this frame had the low 8 bits 156.
int ColumnTerm(int j) {
  return j == 0 ? RowWave(255) : ColWave(j);
}
int RowTerm(int k) {
  return k == 0 ? 156 : RowWave(k);
}

}  // namespace

Canvas PlasmaFrame() {
  Canvas canvas;
  for (int k = 0; k < 100; ++k) {
    for (int j = 0; j < 159; ++j) {
      const int phase = (72 + 159 * k + j) % 254 + 1;
      canvas.At(2 * j, 2 * k) = static_cast<uint8_t>((ColumnTerm(j) + RowTerm(k) + phase) & 0xff);
    }
  }
  return canvas;
}

}  // namespace picturemaker
