#include "core/tables.h"

#include <cmath>
#include <cstring>

#include "core/globals.h"

int16_t WaveStore[kWaveEntries + 1];
int16_t PathX[kPathSlots + 1];
int16_t PathY[kPathSlots + 1];

namespace {

// Nearest integer, halves away from zero.
int16_t Round(double v) {
  return static_cast<int16_t>(std::round(v));
}

int16_t PathXFormula(int slot) {
  return static_cast<int16_t>(Round(13 * std::sin(12.0 * slot / 360)) + 60);
}
int16_t PathYFormula(int slot) {
  return static_cast<int16_t>(Round(20 * std::sin(45.0 * slot / 360)) + 40);
}

}  // namespace

void BuildWaves(int16_t RowMul, double RowAmp, int16_t ColMul, double ColAmp) {
  for (LoopI = 1;; LoopI = static_cast<int16_t>(LoopI + 1)) {
    WaveStore[LoopI] = Round(RowAmp * std::sin(RowMul * LoopI / 255.0));
    WaveStore[255 + LoopI] = Round(ColAmp * std::cos(ColMul * LoopI / 255.0));
    if (LoopI == 255) break;
  }
}

void BuildPaths() {
  for (LoopI = 1;; LoopI = static_cast<int16_t>(LoopI + 1)) {
    PathX[LoopI] = PathXFormula(LoopI);
    PathY[LoopI] = PathYFormula(LoopI);
    if (LoopI == 225) break;
  }
}

void ClearTables() {
  std::memset(WaveStore, 0, sizeof WaveStore);
  std::memset(PathX, 0, sizeof PathX);
  std::memset(PathY, 0, sizeof PathY);
}

int16_t PathXAt(int slot) {
  return slot >= 1 && slot <= kPathSlots ? PathX[slot] : PathXFormula(slot);
}
int16_t PathYAt(int slot) {
  return slot >= 1 && slot <= kPathSlots ? PathY[slot] : PathYFormula(slot);
}
