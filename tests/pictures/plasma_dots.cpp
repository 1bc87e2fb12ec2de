#include "tests/pictures/plasma_dots.h"

#include <cmath>

namespace {

// Halves away from zero, as std::round does.
int RowWave(int i) {
  return static_cast<int>(std::round(20.0 * std::sin(17.0 * i / 255.0)));
}
int ColWave(int i) {
  return static_cast<int>(std::round(38.0 * std::cos(14.0 * i / 255.0)));
}

}  // namespace

uint8_t PlasmaDot(int x, int y) {
  const int j = x / 2;
  const int k = y / 2;
  const int column = j == 0 ? RowWave(255) : ColWave(j);  // the slot before ColWave[1]
  const int row = k == 0 ? 156 : RowWave(k);              // row 0's term in that frame
  const int phase = (72 + 159 * k + j) % 254 + 1;
  return static_cast<uint8_t>((column + row + phase) & 0xff);
}
