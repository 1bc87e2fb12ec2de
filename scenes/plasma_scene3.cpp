// The third plasma: a standing wave shape plus the square of a dot counter that runs on from frame
// to frame, so the plasma shimmers. Drawn as a lattice of 159 x 100 dots over the second plasma's
// last frame, without clearing it, until the song reaches position 16.
#include "core/globals.h"
#include "core/screen.h"
#include "core/tables.h"
#include "music/midas.h"
#include "scenes/scenes.h"

namespace {

// One frame of the lattice. The screen never holds the counters (restrict), so the loops run in
// registers; the row term is read once a row.
void DrawShimmer(uint8_t* __restrict screen) {
  for (LoopK = 0;; LoopK = static_cast<int16_t>(LoopK + 1)) {
    const int16_t row_term = RowWave(LoopK);  // row 0 reads the fixed value below the store
    uint8_t* const row = screen + 2 * kScreenWidth * LoopK;
    for (LoopJ = 0;; LoopJ = static_cast<int16_t>(LoopJ + 1)) {
      const int16_t square = static_cast<int16_t>(LoopM * LoopM);
      const int16_t sum = static_cast<int16_t>(ColWave(LoopJ) + row_term + square);
      row[2 * LoopJ] = static_cast<uint8_t>(sum);
      LoopM = static_cast<int16_t>(LoopM + 1);
      if (LoopJ == 158) break;
    }
    if (LoopK == 99) break;
  }
}

}  // namespace

void PlasmaScene3() {
  BuildWaves(27, 52, 14, 33);
  // Dark blue to pale yellow, repeating every 64 entries.
  for (LoopI = 1;; LoopI = static_cast<int16_t>(LoopI + 1)) {
    SetColor(LoopI, LoopI, LoopI, 20);
    if (LoopI == 255) break;
  }
  // The dot counter: never reset, it wraps at 16 bits.
  LoopM = 1;
  uint8_t* const screen = ScreenMemory();
  for (;;) {
    DrawShimmer(screen);
    pc::FrameDone();
    PollMusic();
    if (PlayerInfo->Position == kPlasma3EndPosition) break;
  }
}
