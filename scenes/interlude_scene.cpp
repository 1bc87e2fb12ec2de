// The picture interlude: the noise picture in the plasma's colours, then the outline word in
// the default palette, which slides down, flashes on every new row and at last melts.
#include <cstdint>

#include "core/globals.h"
#include "core/screen.h"
#include "music/midas.h"
#include "pictures/pictures.h"
#include "platform/pc.h"
#include "scenes/scenes.h"

namespace {

// The slide carries the word's rows 0..124 only; what lands below row 199 is never shown.
constexpr int kSlideBytes = 40000;
constexpr int16_t kLastSlideOffset = 79;
// The melt stretches rows 199 up to 70 over the rows beneath them.
constexpr int16_t kMeltTopRow = 70;

void WaitForPosition(uint16_t position) {
  do {
    PollMusic();
  } while (PlayerInfo->Position != position);
}

}  // namespace

void InterludeScene() {
  // No palette of its own: the noise picture shows in the colours the first plasma left, so
  // the plasma seems to stop under the text.
  ShowPicture(NoiseTextPicture);
  FlashBackground();
  WaitForPosition(kInterludeWordPosition);

  // The mode set brings back the default palette, in which the word is white and grey.
  SetVideoMode(kGraphicsMode);
  ShowPicture(OutlineWordPicture);
  WaitForPosition(kInterludeSlidePosition);

  // Slide: each copy lands one row lower and leaves its own first row behind, so the word's
  // top row is drawn out into a band above it. Paced by the bus, not by the retrace.
  uint8_t* const screen = ScreenMemory();
  for (LoopM = 1;; LoopM = static_cast<int16_t>(LoopM + 1)) {
    pc::BusMove(screen + kScreenWidth * LoopM, OutlineWordPicture, kSlideBytes);
    if (LoopM == kLastSlideOffset) break;
  }

  // Flash on every change of row. LoopK holds the previous pass's row; the first plasma left
  // 99 in it, a row no pattern has, so the first pass always flashes.
  do {
    PollMusic();
    LoopI = static_cast<int16_t>(PlayerInfo->Row);
    if (LoopI != LoopK) FlashBackground();
    LoopK = LoopI;
  } while (PlayerInfo->Position != kInterludeEndPosition);

  MeltDown(LoopI, kMeltTopRow);
}
