#include "host/gentle/calm_levels.h"

#include <algorithm>
#include <limits>

#include "host/gentle/flash_rules.h"

namespace gentle {

void FindCalmLevels(const uint8_t* pixels, const PaletteMeasures& m, const uint8_t* last_pixels,
                    const PaletteMeasures& last, const Bans& bans, CalmLevels& levels) {
  constexpr float kNone = std::numeric_limits<float>::infinity();
  std::array<float, 256> darkest, lightest, least_red;
  darkest.fill(kNone);
  lightest.fill(-kNone);
  least_red.fill(kNone);
  for (int p = 0; p < kPicturePixels; ++p) {
    const uint8_t i = pixels[p], was = last_pixels[p];
    darkest[i] = std::min(darkest[i], last.luminance[was]);
    lightest[i] = std::max(lightest[i], last.luminance[was]);
    least_red[i] = std::min(least_red[i], last.red[was]);
  }
  for (int i = 0; i < 256; ++i) {
    levels.red_from[i] = least_red[i];
    const float y = m.luminance[i];
    levels.toward[i] = y;
    levels.pulled[i] = false;
    if (darkest[i] == kNone) continue;  // no pixel shows it
    if (bans.balanced) {
      const float calm = kCalmMid + (y - 0.5f) * kCalmSpread;
      levels.toward[i] = bans.near_where_shown ? std::clamp(calm, darkest[i], lightest[i]) : calm;
    } else if (bans.rise && y > darkest[i]) {
      levels.toward[i] = darkest[i];
    } else if (bans.fall && y < lightest[i]) {
      levels.toward[i] = lightest[i];
    }
    levels.pulled[i] = levels.toward[i] != y || (bans.redder && m.red[i] > least_red[i]);
  }
}

}  // namespace gentle
