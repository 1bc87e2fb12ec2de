// The second plasma: a warped plasma, RowWave read at an index taken from ColWave, plus a column
// term read at j - PrevPhase, which travels ten grid columns to the right with every frame.
// Drawn as a lattice of 159 x 98 dots straight into the screen until the song reaches position 14.
#include "core/globals.h"
#include "core/screen.h"
#include "core/tables.h"
#include "music/midas.h"
#include "scenes/scenes.h"

namespace {

// One frame of the lattice. The column term depends on the column alone, so it is read once a
// frame, not once a dot (a read far out of the store costs a division); the screen never holds
// the counters (restrict), so the inner loop runs in registers.
void DrawWarped(uint8_t* __restrict screen) {
  int16_t column[160];
  for (LoopJ = 1;; LoopJ = static_cast<int16_t>(LoopJ + 1)) {
    column[LoopJ] = ColWave(static_cast<int16_t>(LoopJ - PrevPhase));
    if (LoopJ == 159) break;
  }
  for (LoopK = 1;; LoopK = static_cast<int16_t>(LoopK + 1)) {
    const int16_t k = LoopK;
    uint8_t* const row = screen + 2 * kScreenWidth * k;
    for (LoopJ = 1;; LoopJ = static_cast<int16_t>(LoopJ + 1)) {
      // Where j <= k the index reaches back into RowWave, by the tables' back-to-back layout.
      LoopM = ColWave(static_cast<int16_t>(LoopJ - k));
      const int16_t warped = RowWave(static_cast<int16_t>(LoopM + k));
      row[2 * LoopJ] = static_cast<uint8_t>(warped + column[LoopJ]);
      if (LoopJ == 159) break;
    }
    if (LoopK == 98) break;
  }
}

}  // namespace

void PlasmaScene2() {
  FlashBackground();
  ClearScreen();
  BuildWaves(27, 13, 9, 14);
  // Red over every 64 entries, green over every 8, blue 32 on odd entries only.
  for (LoopI = 1;; LoopI = static_cast<int16_t>(LoopI + 1)) {
    SetColor(LoopI, LoopI, 8 * LoopI, 32 * LoopI);
    if (LoopI == 255) break;
  }
  uint8_t* const screen = ScreenMemory();
  for (;;) {
    // PrevPhase starts at the flag scene's frame count, so a faster machine starts further on.
    DrawWarped(screen);
    PrevPhase = static_cast<int16_t>(PrevPhase + 10);
    pc::FrameDone();
    PollMusic();
    if (PlayerInfo->Position == kPlasma2EndPosition) break;
  }
}
