#pragma once
// The colours in which the presentation shows each picture, stored in the PNG files so that an
// image viewer shows what the viewer of the presentation sees (with the credits lit). The
// program itself ignores them.
#include "pictures/indexed_png.h"

namespace picturemaker {

using PreviewPalette = std::array<pictures::Rgb8, 256>;

PreviewPalette CreditsPreview();      // default palette, 1..4 lit white
PreviewPalette NoisePreview();        // the first plasma's banded palette
PreviewPalette OutlineWordPreview();  // default palette
PreviewPalette FlagScenePreview();    // default palette, 255 white (flag text and walk frames)
PreviewPalette ClosingPreview();      // default palette, 15 white

}  // namespace picturemaker
