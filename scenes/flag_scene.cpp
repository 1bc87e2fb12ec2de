// The waving flag: a 10 x 20 flag of 5 x 5 blocks whose columns ride the path tables over the
// text picture, with the two walking figures taking turns below it. Every frame is built in the
// back buffer and reaches the screen in one copy, so the screen never shows half a frame.
#include <cstring>

#include "core/globals.h"
#include "core/screen.h"
#include "core/tables.h"
#include "music/midas.h"
#include "pictures/pictures.h"
#include "platform/pc.h"
#include "scenes/scenes.h"

namespace {

constexpr int kBandOffset = 130 * kScreenWidth;  // the walk band starts at row 130
constexpr int kBandBytes = 20000;                // picture rows 0..61 and the left half of row 62

// Fills the 5 x 5 block of every flag cell in frame `phase`: rows from the top, and within a row
// columns from the left, so a later block covers its neighbours' overlapping edge. Colour 0 erases;
// otherwise each cell gets its base colour plus its column number.
void FillFlag(int16_t phase, bool erase) {
  // Every cell of column j takes its offsets from slot phase + j of both paths; beyond the tables
  // a slot costs two sines, so each column's pair is looked up once per pass.
  int16_t column_x[21];
  int16_t column_y[21];
  for (LoopI = 1;; LoopI = static_cast<int16_t>(LoopI + 1)) {
    const int16_t slot = static_cast<int16_t>(phase + LoopI);
    column_x[LoopI] = PathXAt(slot);
    column_y[LoopI] = PathYAt(slot);
    if (LoopI == 20) break;
  }
  for (LoopR = 0;; LoopR = static_cast<int16_t>(LoopR + 1)) {
    for (LoopI = 1;; LoopI = static_cast<int16_t>(LoopI + 1)) {
      const uint8_t colour = erase ? 0 : static_cast<uint8_t>(FlagPattern[LoopR][LoopI] + LoopI);
      for (LoopL = 0;; LoopL = static_cast<int16_t>(LoopL + 1)) {
        const int16_t y = static_cast<int16_t>(4 * LoopR + LoopL + column_y[LoopI]);
        const int16_t x = static_cast<int16_t>(4 * LoopI + column_x[LoopI]);
        std::memset(BackBuffer + y * kScreenWidth + x, colour, 5);
        if (LoopL == 4) break;
      }
      if (LoopI == 20) break;
    }
    if (LoopR == 9) break;
  }
}

}  // namespace

void FlagScene() {
  // A yellow ramp in 29..56, then a blue ramp in 1..28; the DAC keeps each value mod 64.
  for (LoopI = 1;; LoopI = static_cast<int16_t>(LoopI + 1)) {
    SetColor(28 + LoopI, LoopI + 40, LoopI + 40, 0);
    if (LoopI == 28) break;
  }
  for (LoopI = 1;; LoopI = static_cast<int16_t>(LoopI + 1)) {
    SetColor(LoopI, LoopI / 4, 2 * LoopI, LoopI + 40);
    if (LoopI == 28) break;
  }
  // The text and the figures are drawn in 255, black in the default palette: make them show.
  SetColor(255, 63, 63, 63);

  LoopM = 1;  // this frame
  PrevPhase = 1;
  for (;;) {
    // A fresh background, so the erase below clears only what the last flag covered.
    std::memcpy(BackBuffer, FlagTextPicture, kPictureBytes);
    FillFlag(PrevPhase, true);
    FillFlag(LoopM, false);
    // The band is opaque: its colour-0 background replaces whatever lay there.
    std::memcpy(BackBuffer + kBandOffset, (LoopM & 1) ? WalkFrameB : WalkFrameA, kBandBytes);
    ShowPicture(BackBuffer);
    PrevPhase = LoopM;
    LoopM = static_cast<int16_t>(LoopM + 1);
    pc::FrameDone();
    PollMusic();
    if (PlayerInfo->Position == kFlagEndPosition) break;
  }

  // No later scene draws off screen: the back buffer goes back to the heap.
  pc::FreeMem(BackBuffer, kBackBufferBytes);
  BackBuffer = nullptr;
}
