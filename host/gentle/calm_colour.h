#pragma once
// A DAC entry moved, as little as the 6-bit steps allow, until a measure is within a bound.
#include "platform/default_palette.h"

namespace gentle {

// The brightest colour of the same hue (linear light scaled down) with a relative luminance
// below `below`; black at the least.
platform::Rgb6 DimBelow(platform::Rgb6 c, float below);
// The least blend towards white (in linear light) with a relative luminance above `above`;
// white at the most (`above` is at most 0.8).
platform::Rgb6 BrightenAbove(platform::Rgb6 c, float above);
// The least blend towards the grey of the same luminance whose red amount is below `below`.
platform::Rgb6 DesaturateBelow(platform::Rgb6 c, float below);

}  // namespace gentle
