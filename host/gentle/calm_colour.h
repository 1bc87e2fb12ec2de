#pragma once
// A DAC entry with its contrast limited: moved, in linear light, toward the grey of the level
// its pixels change from.
#include "platform/default_palette.h"

namespace gentle {

// The colour `t` of the way from the grey of relative luminance `from` (t = 0) to `c` (t = 1),
// mixed in linear light and rounded to the DAC's 6-bit steps toward `from`: its luminance moves
// from `from` to c's in proportion, and its red amount falls to none at t = 0.
platform::Rgb6 PullToward(platform::Rgb6 c, float from, float t);

}  // namespace gentle
