// The second plasma: a warped plasma, RowWave read at an index taken from ColWave, plus a column
// term read at j - PrevPhase, which travels ten grid columns to the right with every frame.
// Drawn as a lattice of 159 x 98 dots straight into the screen until the song reaches position 14.
#include "core/globals.h"
#include "core/screen.h"
#include "core/tables.h"
#include "music/midas.h"
#include "scenes/scenes.h"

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
    for (LoopK = 1;; LoopK = static_cast<int16_t>(LoopK + 1)) {
      for (LoopJ = 1;; LoopJ = static_cast<int16_t>(LoopJ + 1)) {
        // Where j <= k the index reaches back into RowWave, by the tables' back-to-back layout.
        LoopM = ColWave(static_cast<int16_t>(LoopJ - LoopK));
        const int16_t warped = RowWave(static_cast<int16_t>(LoopM + LoopK));
        const int16_t column = ColWave(static_cast<int16_t>(LoopJ - PrevPhase));
        screen[640 * LoopK + 2 * LoopJ] = static_cast<uint8_t>(warped + column);
        if (LoopJ == 159) break;
      }
      if (LoopK == 98) break;
    }
    PrevPhase = static_cast<int16_t>(PrevPhase + 10);
    pc::FrameDone();
    PollMusic();
    if (PlayerInfo->Position == 14) break;
  }
}
