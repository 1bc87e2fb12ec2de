#pragma once
// Keeps every second of what is shown within the flash rules, read over patches and pixel by
// pixel. Each refresh passes untouched unless showing it would count a change that makes a
// fourth flash in a second (or starts a flash with no room left for its end); then only the
// contrast of what changes is limited, so that it does not count: each palette entry whose
// pixels would swing is pulled, in linear light, toward a level near what they showed (see
// calm_levels.h), as far as the rules need and a margin further (a white flash on black becomes
// a grey pulse; the product pattern calms toward a mid grey, its figures still seen). The
// indices are never touched. Should no level do, the last refresh shown is shown again.
// A limited refresh stays limited while the refreshes after it stand still (up to a second), so
// a calmed flash is not let through late, off the beat, when room comes free in its middle.
// The stage counts what it shows, in the time it was shown, so its decisions follow what the
// viewer saw, whatever seeks, steps and pauses did to the presentation's own clock.
#include <array>
#include <cstdint>

#include "host/gentle/calm_levels.h"
#include "host/gentle/flash_reading.h"
#include "host/gentle/flash_rules.h"
#include "host/gentle/shown_clock.h"
#include "platform/frame_sink.h"
#include "platform/vga.h"

namespace gentle {

class GentleStage {
 public:
  struct Counts {
    int64_t passed = 0;    // shown untouched
    int64_t palette = 0;   // shown with its contrast limited
    int64_t held = 0;      // the last refresh shown again
    int64_t repeated = 0;  // a calmed refresh shown again while its input stands still
  };

  GentleStage() = default;

  // The refresh to show for `refresh`: `refresh` itself when it passes; otherwise a calmed copy,
  // valid until the next call. Refreshes come in order.
  const platform::Refresh& Show(const platform::Refresh& refresh);
  // Counts `refresh` as shown untouched, calming nothing: while the viewer has the stage off,
  // it keeps following what is seen, so that switched on it knows the flashes of the last
  // second.
  void Watch(const platform::Refresh& refresh);
  const Counts& counts() const { return counts_; }

 private:
  // Whether showing the picture now keeps every reading within the rules. With `keep`, the
  // readings keep what it would do, for Commit; with `reserve`, a picture swinging both ways
  // at once must leave room for the calm after it. Notes in balanced_ whether it flashes so.
  bool Allowed(const uint8_t* pixels, const PaletteMeasures& m, platform::Ticks now, bool keep,
               bool reserve = false);
  // The refresh's palette with the contrast of what changes limited to `t` (0..1), into dac_.
  void Limit(const platform::Refresh& refresh, float t);
  // The most contrast up to `most` at which no entry pulled swings by more than the margin
  // from where its pixels change from.
  float WithMargin(const platform::Refresh& refresh, float most);
  // Calms the refresh into dac_ with its entries pulled as `bans` ask; false when no contrast
  // is let through.
  bool CalmedToward(const platform::Refresh& refresh, const PaletteMeasures& m, const Bans& bans);
  // The most contrast toward levels_ that the rules allow, into dac_; false when none is.
  bool SearchedContrast(const platform::Refresh& refresh);
  const platform::Refresh& Calmed(const platform::Refresh& refresh, const PaletteMeasures& m);
  const platform::Refresh& Commit(const platform::Refresh& shown, const PaletteMeasures& m);

  FlashReadings readings_;
  // Seconds are counted in the time the viewer has watched, whatever seeks and pauses did.
  ShownClock clock_;
  platform::Ticks now_ = 0;  // the shown time of the refresh being shown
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
  platform::Ticks calmed_at_ = -platform::kTicksPerSecond;  // when a refresh was last calmed
  // Whether the picture last looked at flashes up and down on one refresh.
  bool balanced_ = false;
  // Changes that a picture allowed must leave room for, besides its own.
  int spare_ = 0;
  // For the refresh being calmed: per entry, whether it is pulled and the level toward which.
  CalmLevels levels_;
  // The calmed refresh.
  std::array<uint8_t, platform::kScreenBytes> pixels_{};
  platform::Palette dac_{};
  PaletteMeasures measures_{};
  platform::Refresh out_{};
};

}  // namespace gentle
