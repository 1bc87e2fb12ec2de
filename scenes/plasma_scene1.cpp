// The first plasma: a column wave, a row wave and a phase that steps with every dot drawn and runs
// on from frame to frame, so the bands drift. Drawn as a lattice of 159 x 100 dots straight into
// the screen until the song reaches position 4.
#include "core/globals.h"
#include "core/screen.h"
#include "core/tables.h"
#include "music/midas.h"
#include "scenes/scenes.h"

namespace {

// One frame of the lattice. The screen never holds the counters (restrict), so the loops run in
// registers; the column terms are read once a frame and the row term once a row.
void DrawBands(uint8_t* __restrict screen) {
  // ColWave(0) is RowWave(255), by the tables' back-to-back layout.
  int16_t column[159];
  for (int j = 0; j <= 158; ++j) column[j] = ColWave(static_cast<int16_t>(j));
  for (LoopK = 0;; LoopK = static_cast<int16_t>(LoopK + 1)) {
    const int16_t row_term = RowWave(LoopK);  // row 0 reads the fixed value below the store
    uint8_t* const row = screen + 2 * kScreenWidth * LoopK;
    for (LoopJ = 0;; LoopJ = static_cast<int16_t>(LoopJ + 1)) {
      const int16_t sum = static_cast<int16_t>(column[LoopJ] + row_term + LoopM);
      row[2 * LoopJ] = static_cast<uint8_t>(sum);
      LoopM = static_cast<int16_t>(LoopM + 1);
      if (LoopM == 255) LoopM = 1;
      if (LoopJ == 158) break;
    }
    if (LoopK == 99) break;  // left at 99: the interlude takes it as its remembered row
  }
}

}  // namespace

void PlasmaScene1() {
  ClearScreen();
  // Red and blue climb over every eight entries, green over every 32 (the DAC keeps 6 bits).
  for (LoopI = 1;; LoopI = static_cast<int16_t>(LoopI + 1)) {
    SetColor(LoopI, 8 * LoopI, 2 * LoopI, 8 * LoopI);
    if (LoopI == 255) break;
  }
  // The phase, 1..254; never reset, so each frame starts 152 steps on from the one before.
  LoopM = 1;
  uint8_t* const screen = ScreenMemory();
  for (;;) {
    DrawBands(screen);
    pc::FrameDone();
    PollMusic();
    if (PlayerInfo->Position == kPlasma1EndPosition) break;
  }
}
