// The opening credits: the credits picture with its four text colours black, lit one line at a
// time on fixed rows of the song, each cue with a white flash of the whole screen.
#include <cstdint>

#include "core/globals.h"
#include "core/screen.h"
#include "music/midas.h"
#include "pictures/pictures.h"
#include "scenes/scenes.h"

namespace {

// One beat of the credits: on this song pair the screen flashes, then one colour may change.
struct CreditsCue {
  uint16_t position;
  uint16_t row;
  int colour;  // kNoColourChange: the flash alone
  int level;   // grey level the colour is set to: 63 lights its line, 0 puts it out
};
constexpr int kNoColourChange = -1;

// Tested in this order on every pass. Colour 1 is the top line, 3 the second, 2 the third and
// 4 the bottom one, so the lines light in the order top, third, second, bottom.
constexpr CreditsCue kCues[] = {
    {0, 0, kNoColourChange, 0},
    {0, 16, kNoColourChange, 0},
    {0, 28, 1, 63},
    {0, 32, 1, 0},
    {0, 48, 2, 63},
    {0, 60, 2, 0},
    {1, 0, kNoColourChange, 0},
    {1, 16, 3, 63},
    {1, 28, 3, 0},
    {1, 32, 4, 63},
    {1, 48, 4, 0},
};

}  // namespace

void CreditsScene() {
  // The words are drawn in colours 1..4: black, so the picture goes up unseen. Colour 0 is
  // already black from the mode set.
  for (LoopI = 1;; LoopI = static_cast<int16_t>(LoopI + 1)) {
    SetColor(LoopI, 0, 0, 0);
    if (LoopI == 4) break;
  }
  ShowPicture(CreditsPicture);

  // No memory of which cues have run: every pass decides from the latest pair alone, so a cue
  // row that lasts longer than a flash flashes again at once and the screen stays white.
  for (;;) {
    PollMusic();
    for (const CreditsCue& cue : kCues) {
      if (PlayerInfo->Row == cue.row && PlayerInfo->Position == cue.position) {
        FlashLowColors();
        if (cue.colour != kNoColourChange) SetColor(cue.colour, cue.level, cue.level, cue.level);
      }
    }
    if (PlayerInfo->Position == kCreditsEndPosition) return;
  }
}
