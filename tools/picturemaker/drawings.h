#pragma once
// The seven pictures, each drawn from nothing by its own function.
#include "tools/picturemaker/canvas.h"

namespace picturemaker {

Canvas DrawCredits();
Canvas DrawNoiseText();
Canvas DrawOutlineWord();
Canvas DrawFlagText();
Canvas DrawWalkFrame(int pose);  // pose 0 is WalkFrameA, 1 is WalkFrameB
Canvas DrawClosing();

}  // namespace picturemaker
