#pragma once
// Keeps every second of what is shown within the flash rules. Each refresh passes untouched
// unless showing it would count a change that makes a fourth flash in a second (or starts a
// flash with no room left for its end); then only that change is limited, so that it does not
// count:
// - first in the palette: the entries that would complete the swing are moved just short of
//   it (a white flash on black becomes a grey pulse just under the threshold), the indices kept;
// - where one entry's pixels stand on both sides (a pattern whose indices move, as the product
//   pattern's do), also in the pixels: just enough of the swinging pixels, spread evenly over
//   the picture, keep the colour they had, so that the rest stays under a quarter of it;
// - should neither do, the last refresh shown is shown again.
// A limited refresh stays limited while the refreshes after it stand still (up to a second), so
// a calmed flash is not let through late, off the beat, when room comes free in its middle.
// The stage counts what it shows, so its decisions follow what the viewer saw.
#include <array>
#include <cstdint>

#include "host/gentle/flash_analysis.h"
#include "platform/frame_sink.h"
#include "platform/vga.h"

namespace gentle {

class GentleStage {
 public:
  struct Counts {
    int64_t passed = 0;    // shown untouched
    int64_t palette = 0;   // calmed in the palette alone
    int64_t pixels = 0;    // calmed in the palette and some pixels
    int64_t held = 0;      // the last refresh shown again
    int64_t repeated = 0;  // a calmed refresh shown again while its input stands still
  };

  GentleStage();

  // The refresh to show for `refresh`: `refresh` itself when it passes; otherwise a calmed copy,
  // valid until the next call. Refreshes come in order.
  const platform::Refresh& Show(const platform::Refresh& refresh);
  const Counts& counts() const { return counts_; }

 private:
  struct Verdict {
    Way light = Way::kNone;
    Way red = Way::kNone;
    bool allowed = true;
  };
  Verdict Judge(const uint8_t* pixels, const PaletteMeasures& m, platform::Ticks now);
  bool CalmPalette(const platform::Refresh& refresh, const PaletteMeasures& m);
  bool HoldPixels(platform::Ticks now);
  const platform::Refresh& Calmed(const platform::Refresh& refresh, const PaletteMeasures& m);
  const platform::Refresh& Commit(const platform::Refresh& shown, const PaletteMeasures& m,
                                  const Verdict& verdict);

  FlashCounters counters_;
  Counts counts_;
  // What was shown last: every refresh's indices and palette, kept for holding.
  std::array<uint8_t, platform::kScreenBytes> last_pixels_{};
  platform::Palette last_dac_{};
  PaletteMeasures last_measures_{};
  bool shown_any_ = false;
  // The last refresh given, and whether it was calmed.
  std::array<uint8_t, platform::kScreenBytes> last_given_{};
  platform::Palette last_given_dac_{};
  bool last_calmed_ = false;
  platform::Ticks calmed_at_ = 0;
  // The calmed refresh.
  std::array<uint8_t, platform::kScreenBytes> pixels_{};
  platform::Palette dac_{};
  PaletteMeasures measures_{};
  platform::Refresh out_{};
};

}  // namespace gentle
