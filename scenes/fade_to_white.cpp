// The fade to white: the palette read back from the DAC, then raised by one in every component
// on each of 64 retraces until every entry is white.
#include <cstdint>

#include "core/globals.h"
#include "core/screen.h"
#include "scenes/scenes.h"

namespace {

constexpr uint8_t kFull = 63;
constexpr int16_t kLastStep = 63;

uint8_t Brighter(uint8_t value) {
  return value < kFull ? static_cast<uint8_t>(value + 1) : value;
}

}  // namespace

void FadeToWhite() {
  // Whatever the flag scene left in the DAC is the starting point.
  for (LoopI = 0;; LoopI = static_cast<int16_t>(LoopI + 1)) {
    ReadColor(LoopI, SavedPalette[LoopI][0], SavedPalette[LoopI][1], SavedPalette[LoopI][2]);
    if (LoopI == 255) break;
  }

  // 64 steps: every value climbs one per step, so the darkest arrive last, black in step 62;
  // the last step writes all white once more. The song is not consulted.
  for (LoopI = 0;; LoopI = static_cast<int16_t>(LoopI + 1)) {
    for (LoopR = 0;; LoopR = static_cast<int16_t>(LoopR + 1)) {
      uint8_t* const entry = SavedPalette[LoopR];
      entry[0] = Brighter(entry[0]);
      entry[1] = Brighter(entry[1]);
      entry[2] = Brighter(entry[2]);
      SetColor(LoopR, entry[0], entry[1], entry[2]);
      if (LoopR == 255) break;
    }
    WaitRetrace();
    if (LoopI == kLastStep) break;
  }
}
