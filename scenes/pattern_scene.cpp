// The last scene: a black-and-white pattern of products, its melt, a strobe on the song's odd rows
// and the closing picture, each phase until its point of the song.
#include "core/globals.h"
#include "core/screen.h"
#include "music/midas.h"
#include "pictures/pictures.h"
#include "platform/pc.h"
#include "scenes/scenes.h"

namespace {

// Colour 128 and up is white, the rest black: a pixel shows bit 7 of its byte.
void SplitPalette() {
  for (LoopI = 1;; LoopI = static_cast<int16_t>(LoopI + 1)) {
    SetColor(LoopI, 0, 0, 0);
    if (LoopI == 128) break;
  }
  for (LoopI = 128;; LoopI = static_cast<int16_t>(LoopI + 1)) {
    SetColor(LoopI, 63, 63, 63);
    if (LoopI == 255) break;
  }
}

// Pixel (x, y) of frame f is the low byte of the 16-bit products (y x) f, over the whole screen.
// The screen never holds the counters (restrict), and a row's y and f are read once, so the
// inner loop runs in registers.
void DrawProducts(uint8_t* __restrict screen) {
  for (LoopJ = 0;; LoopJ = static_cast<int16_t>(LoopJ + 1)) {
    const int16_t y = LoopJ;
    const int16_t f = LoopI;
    uint8_t* const row = screen + kScreenWidth * y;
    for (LoopK = 0;; LoopK = static_cast<int16_t>(LoopK + 1)) {
      const int16_t yx = static_cast<int16_t>(y * LoopK);
      row[LoopK] = static_cast<uint8_t>(yx * f);
      if (LoopK == 319) break;
    }
    if (LoopJ == 199) break;
  }
}

}  // namespace

void PatternScene() {
  SplitPalette();

  LoopI = 1;  // the frame multiplier
  for (;;) {
    DrawProducts(ScreenMemory());
    LoopI = static_cast<int16_t>(LoopI + 1);
    pc::FrameDone();
    PollMusic();
    if (PlayerInfo->Position == kPatternEndPosition) break;
  }

  // The picture is pulled down from a line that climbs one row a step, until row 0 (colour 0)
  // fills all: 6.4 MB over the bus.
  MeltDown(LoopJ, 0);

  // The screen is all colour 0, so each flash whitens all of it; polling without pause keeps it
  // white through an odd row, and a flash once begun runs its two retraces.
  for (;;) {
    PollMusic();
    if (PlayerInfo->Row & 1) FlashBackground();
    if (PlayerInfo->Position == kLastPosition) break;
  }

  SetColor(15, 63, 63, 63);  // the closing picture's text colour
  ShowPicture(ClosingPicture);
  for (;;) {
    PollMusic();
    if (PlayerInfo->Position == kLastPosition && PlayerInfo->Row > kLastRowBeforeEnd) break;
  }
}
