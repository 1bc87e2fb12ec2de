#include "host/gentle/gentle_stage.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "host/gentle/calm_colour.h"
#include "host/gentle/flash_rules.h"

namespace gentle {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Fewer pixels than this completing a swing the same way do not count.
constexpr int kUncountedPixels = static_cast<int>(kFlashArea * kPicturePixels) - 1;

// Whether counting `way` now leaves the second within the rules; a change away from where the
// picture rested (a rise) also leaves room for the change back.
bool Room(Way way, ChangeCounter& changes, platform::Ticks now) {
  if (way == Way::kNone) return true;
  const int needed = way == Way::kRising ? 2 : 1;
  return changes.InSecondBefore(now) + needed <= kMostChangesPerSecond;
}

// The ways that showing something now may not complete over the flash area.
struct Banned {
  bool rise = false;
  bool fall = false;
};
Banned Bans(ChangeCounter& changes, platform::Ticks now) {
  return {changes.last() != Way::kRising && !Room(Way::kRising, changes, now),
          changes.last() != Way::kFalling && !Room(Way::kFalling, changes, now)};
}

// A 16 x 16 ordered-dither rank: pixels taken in rank order spread evenly over the picture.
int SpreadRank(int p) {
  const int x = p % platform::kScreenWidth, y = p / platform::kScreenWidth;
  int rank = 0;
  for (int bit = 0; bit < 4; ++bit) {
    const int xb = (x >> bit) & 1, yb = (y >> bit) & 1;
    rank = (rank << 2) | ((xb ^ yb) << 1) | yb;
  }
  return rank;
}

const std::array<uint8_t, kPicturePixels>& SpreadRanks() {
  static const auto ranks = [] {
    std::array<uint8_t, kPicturePixels> r{};
    for (int p = 0; p < kPicturePixels; ++p) r[p] = static_cast<uint8_t>(SpreadRank(p));
    return r;
  }();
  return ranks;
}

}  // namespace

GentleStage::GentleStage() {
  SpreadRanks();
}

GentleStage::Verdict GentleStage::Judge(const uint8_t* pixels, const PaletteMeasures& m,
                                        platform::Ticks now) {
  Verdict v;
  v.light = counters_.luminance_changes.Counts(
      counters_.luminance_swings.PreviewToShow(pixels, m.luminance.data()));
  v.red = counters_.red_changes.Counts(counters_.red_swings.PreviewToShow(pixels, m.red.data()));
  v.allowed =
      Room(v.light, counters_.luminance_changes, now) && Room(v.red, counters_.red_changes, now);
  return v;
}

const platform::Refresh& GentleStage::Show(const platform::Refresh& refresh) {
  static const PaletteMeasures kDark{};  // text mode shows black
  const bool graphics = refresh.mode == platform::kMode13h;
  const PaletteMeasures m = graphics ? Measure(*refresh.dac) : kDark;
  // A picture that stays a second is no flash: it is judged afresh then.
  const bool still = graphics && last_calmed_ &&
                     refresh.time - calmed_at_ < platform::kTicksPerSecond &&
                     *refresh.dac == last_given_dac_ &&
                     std::memcmp(refresh.pixels, last_given_.data(), last_given_.size()) == 0;
  if (graphics) {
    std::memcpy(last_given_.data(), refresh.pixels, last_given_.size());
    last_given_dac_ = *refresh.dac;
  }
  if (still) {  // pixels_ and dac_ hold what was shown for it
    ++counts_.repeated;
    out_ = refresh;
    out_.pixels = pixels_.data();
    out_.dac = &dac_;
    return Commit(out_, measures_, Judge(pixels_.data(), measures_, refresh.time));
  }
  const Verdict verdict = Judge(refresh.pixels, m, refresh.time);
  last_calmed_ = !(verdict.allowed || !graphics || !shown_any_);
  if (!last_calmed_) {
    ++counts_.passed;
    return Commit(refresh, m, verdict);
  }
  calmed_at_ = refresh.time;
  return Calmed(refresh, m);
}

const platform::Refresh& GentleStage::Calmed(const platform::Refresh& refresh,
                                             const PaletteMeasures& m) {
  out_ = refresh;
  dac_ = *refresh.dac;
  if (CalmPalette(refresh, m)) {
    measures_ = Measure(dac_);
    out_.dac = &dac_;
    const Verdict calmed = Judge(refresh.pixels, measures_, refresh.time);
    if (calmed.allowed) {
      ++counts_.palette;
      return Commit(out_, measures_, calmed);
    }
  } else {
    measures_ = m;
  }
  std::memcpy(pixels_.data(), refresh.pixels, pixels_.size());
  out_.pixels = pixels_.data();
  out_.dac = &dac_;
  if (HoldPixels(refresh.time)) {
    const Verdict held = Judge(pixels_.data(), measures_, refresh.time);
    if (held.allowed) {
      ++counts_.pixels;
      return Commit(out_, measures_, held);
    }
  }
  pixels_ = last_pixels_;
  dac_ = last_dac_;
  measures_ = last_measures_;
  ++counts_.held;
  return Commit(out_, measures_, Judge(pixels_.data(), measures_, refresh.time));
}

bool GentleStage::CalmPalette(const platform::Refresh& refresh, const PaletteMeasures& m) {
  const Banned light = Bans(counters_.luminance_changes, refresh.time);
  const Banned red = Bans(counters_.red_changes, refresh.time);
  if (!light.rise && !red.rise) return false;
  // For each entry, the values its pixels may take without completing a swing.
  std::array<float, 256> rise_limit, fall_limit, red_limit;
  rise_limit.fill(kInfinity);
  fall_limit.fill(-kInfinity);
  red_limit.fill(kInfinity);
  const SwingTracker& lights = counters_.luminance_swings;
  const SwingTracker& reds = counters_.red_swings;
  for (int p = 0; p < kPicturePixels; ++p) {
    const uint8_t i = refresh.pixels[p];
    rise_limit[i] = std::min(rise_limit[i], lights.RiseLimit(lights.At(p)));
    fall_limit[i] = std::max(fall_limit[i], lights.FallLimit(lights.At(p)));
    red_limit[i] = std::min(red_limit[i], reds.RiseLimit(reds.At(p)));
  }
  bool changed = false;
  for (int i = 0; i < 256; ++i) {
    platform::Rgb6 c = dac_[i];
    if (light.rise && m.luminance[i] >= rise_limit[i]) {
      // Dimmed only where that makes none of the entry's pixels fall instead.
      const platform::Rgb6 dimmed = DimBelow(c, rise_limit[i]);
      if (RelativeLuminance(Widen(dimmed)) > fall_limit[i]) c = dimmed;
    }
    if (red.rise && RedAmount(Widen(c)) >= red_limit[i]) c = DesaturateBelow(c, red_limit[i]);
    if (!(c == dac_[i])) dac_[i] = c, changed = true;
  }
  return changed;
}

bool GentleStage::HoldPixels(platform::Ticks now) {
  const Banned light = Bans(counters_.luminance_changes, now);
  const Banned red = Bans(counters_.red_changes, now);
  // The entry of the calmed palette nearest to each colour shown last.
  std::array<uint8_t, 256> hold{};
  for (int j = 0; j < 256; ++j) {
    float best = kInfinity;
    for (int k = 0; k < 256; ++k) {
      const float d = std::abs(measures_.luminance[k] - last_measures_.luminance[j]) +
                      std::abs(measures_.red[k] - last_measures_.red[j]) / 320.0f;
      if (d < best || (d == best && dac_[k] == last_dac_[j])) {
        best = d, hold[j] = static_cast<uint8_t>(k);
      }
      if (dac_[k] == last_dac_[j]) break;
    }
  }
  // The pixels that would complete a banned swing, counted by spread rank.
  const SwingTracker& lights = counters_.luminance_swings;
  const SwingTracker& reds = counters_.red_swings;
  std::array<int, 256> by_rank{};
  std::vector<int> swinging;
  int rises = 0, falls = 0, red_rises = 0, red_falls = 0;
  const auto& ranks = SpreadRanks();
  for (int p = 0; p < kPicturePixels; ++p) {
    const float v = measures_.luminance[pixels_[p]];
    const float r = measures_.red[pixels_[p]];
    const SwingTracker::Pixel& lp = lights.At(p);
    const SwingTracker::Pixel& rp = reds.At(p);
    const bool rise = light.rise && lp.Rises(v, lights.swing(), lights.darker_below());
    const bool fall = light.fall && lp.Falls(v, lights.swing(), lights.darker_below());
    const bool red_rise = red.rise && rp.Rises(r, reds.swing(), reds.darker_below());
    const bool red_fall = red.fall && rp.Falls(r, reds.swing(), reds.darker_below());
    if (rise || fall || red_rise || red_fall) {
      rises += rise, falls += fall, red_rises += red_rise, red_falls += red_fall;
      swinging.push_back(p);
      ++by_rank[ranks[p]];
    }
  }
  // Hold the lowest ranks until at most kUncountedPixels of any banned way remain.
  const int excess = std::max({rises, falls, red_rises, red_falls}) - kUncountedPixels;
  if (excess <= 0) return false;
  int cutoff = 0;
  for (int held = 0; cutoff < 256 && held < excess; ++cutoff) held += by_rank[cutoff];
  for (int p : swinging) {
    if (ranks[p] < cutoff) pixels_[p] = hold[last_pixels_[p]];
  }
  return true;
}

const platform::Refresh& GentleStage::Commit(const platform::Refresh& shown,
                                             const PaletteMeasures& m, const Verdict& verdict) {
  // Kept for showing again; the copy is skipped when it is already there.
  if (shown.pixels != pixels_.data() && last_calmed_) {
    std::memcpy(pixels_.data(), shown.pixels, pixels_.size());
  }
  // Judge last looked at exactly this picture.
  counters_.luminance_swings.ShowPreviewed();
  counters_.red_swings.ShowPreviewed();
  counters_.luminance_changes.Count(verdict.light, shown.time);
  counters_.red_changes.Count(verdict.red, shown.time);
  if (shown.pixels != last_pixels_.data()) {
    std::memcpy(last_pixels_.data(), shown.pixels, last_pixels_.size());
  }
  if (shown.mode == platform::kMode13h) {
    last_dac_ = *shown.dac;
    last_measures_ = m;
  }
  shown_any_ = true;
  return shown;
}

}  // namespace gentle
