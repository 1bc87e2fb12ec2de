#pragma once
// Where the gentle stage pulls the palette entries of a refresh it calms: each entry toward a
// level its pixels were shown at just before, so that what they show changes less. Where the
// pixels of an entry come from dark and light alike and both ways are to be calmed (a picture
// whose pixels trade places, as the product pattern's do), toward a mid grey instead, white's
// a little lighter than black's: the picture calms to itself in a dim room, not a dark one.
#include <array>
#include <cstdint>

#include "host/gentle/colour_measures.h"

namespace gentle {

// The calm's mid level and how far apart black's and white's greys are in it (relative
// luminance), well under the swing that counts.
inline constexpr float kCalmMid = 0.25f;
inline constexpr float kCalmSpread = 0.06f;

// Which changes the refresh may not make.
struct Bans {
  bool rise = false;      // in luminance
  bool fall = false;      // in luminance
  bool balanced = false;  // a flash area up and another down at once
  bool redder = false;    // in red amount
  // With `balanced`: toward the mid level only as far as the levels its pixels were shown at.
  bool near_where_shown = false;
};

struct CalmLevels {
  std::array<bool, 256> pulled{};
  std::array<float, 256> toward{};    // the luminance of the grey an entry is pulled toward
  std::array<float, 256> red_from{};  // the least red its pixels showed
};

// The levels for `pixels` in the palette measured `m`, shown after `last_pixels` in `last`.
void FindCalmLevels(const uint8_t* pixels, const PaletteMeasures& m, const uint8_t* last_pixels,
                    const PaletteMeasures& last, const Bans& bans, CalmLevels& levels);

}  // namespace gentle
