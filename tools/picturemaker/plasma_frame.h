#pragma once
// The still frame of the first plasma behind the noise text: the dots that the plasma draws
// with the start-up wave tables when its phase counter stands at 73 on the top left dot.
#include "tools/picturemaker/canvas.h"

namespace picturemaker {

// Dots at every even x and even y, colour 0 between them.
Canvas PlasmaFrame();

}  // namespace picturemaker
