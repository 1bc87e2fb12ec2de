#include "host/gentle/gentle_stage.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "host/gentle/calm_colour.h"
#include "host/gentle/flash_rules.h"

namespace gentle {
namespace {

// Whether counting `counted` now leaves the second within the rules; a change away from where
// the picture rested (a rise) also leaves room for the change back.
bool Room(const Changes& counted, ChangeCounter& changes, platform::Ticks now) {
  if (counted.count() == 0) return true;
  const int needed = counted.count() + (counted.last() == Way::kRising ? 1 : 0);
  return changes.InSecondBefore(now) + needed <= kMostChangesPerSecond;
}

// Whether a rise may not be completed now.
bool RiseBanned(ChangeCounter& changes, platform::Ticks now) {
  return changes.last() != Way::kRising && !Room({Way::kRising}, changes, now);
}

// Halvings of the contrast searched for: the limit found is within 1/256 of the most allowed.
constexpr int kSteps = 8;

}  // namespace

bool GentleStage::Allowed(const uint8_t* pixels, const PaletteMeasures& m, platform::Ticks now,
                          bool keep) {
  bool allowed = true;
  for (FlashReading& reading : readings_.all()) {
    const Changes counted = reading.Preview(pixels, m, keep);
    // A sweep this picture would complete once held is as good as counted now.
    allowed = Room(counted, reading.changes(), now) &&
              Room(reading.HeldAfterPreviewed(), reading.changes(), now) && allowed;
    if (!allowed && !keep) return false;
  }
  return allowed;
}

const platform::Refresh& GentleStage::Show(const platform::Refresh& refresh) {
  static const PaletteMeasures kDark{};  // text mode shows black
  now_ = clock_.Show(refresh);
  const bool graphics = refresh.mode == platform::kMode13h;
  const PaletteMeasures m = graphics ? Measure(*refresh.dac) : kDark;
  // A picture that stays a second is no flash: it is judged afresh then.
  const bool still = graphics && last_calmed_ && now_ - calmed_at_ < platform::kTicksPerSecond &&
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
    Allowed(pixels_.data(), measures_, now_, true);
    return Commit(out_, measures_);
  }
  const bool allowed = Allowed(refresh.pixels, m, now_, true);
  last_calmed_ = !(allowed || !graphics || !shown_any_);
  if (!last_calmed_) {
    ++counts_.passed;
    return Commit(refresh, m);
  }
  calmed_at_ = now_;
  return Calmed(refresh, m);
}

void GentleStage::Watch(const platform::Refresh& refresh) {
  static const PaletteMeasures kDark{};
  const PaletteMeasures m = refresh.mode == platform::kMode13h ? Measure(*refresh.dac) : kDark;
  now_ = clock_.Show(refresh);
  last_calmed_ = false;
  Allowed(refresh.pixels, m, now_, true);
  Commit(refresh, m);
}

void GentleStage::Limit(const platform::Refresh& refresh, float t) {
  for (int i = 0; i < 256; ++i) {
    dac_[i] = pulled_[i] ? PullToward((*refresh.dac)[i], from_[i], t) : (*refresh.dac)[i];
  }
  measures_ = Measure(dac_);
}

float GentleStage::WithMargin(const platform::Refresh& refresh, float most) {
  const auto within = [this] {
    for (int i = 0; i < 256; ++i) {
      if (!pulled_[i]) continue;
      if (measures_.luminance[i] - from_[i] > kGentleMargin * kLuminanceSwing) return false;
      if (measures_.red[i] - red_from_[i] > kGentleMargin * kRedSwing) return false;
    }
    return true;
  };
  Limit(refresh, most);
  if (within()) return most;
  float lo = 0.0f, hi = most;  // within the margin at lo, not at hi
  for (int step = 0; step < kSteps; ++step) {
    const float mid = (lo + hi) / 2;
    Limit(refresh, mid);
    (within() ? lo : hi) = mid;
  }
  return lo;
}

const platform::Refresh& GentleStage::Calmed(const platform::Refresh& refresh,
                                             const PaletteMeasures& m) {
  bool light_banned = false, red_banned = false;
  for (FlashReading& reading : readings_.all()) {
    if (!RiseBanned(reading.changes(), now_)) continue;
    (reading.measured() == Measured::kLuminance ? light_banned : red_banned) = true;
  }
  // Each entry's pixels change from what was shown at them: the darkest level and the least
  // red among those is where its contrast is limited toward.
  std::array<float, 256> darkest, least_red;
  darkest.fill(std::numeric_limits<float>::infinity());
  least_red.fill(std::numeric_limits<float>::infinity());
  for (int p = 0; p < kPicturePixels; ++p) {
    const uint8_t i = refresh.pixels[p], was = last_pixels_[p];
    darkest[i] = std::min(darkest[i], last_measures_.luminance[was]);
    least_red[i] = std::min(least_red[i], last_measures_.red[was]);
  }
  for (int i = 0; i < 256; ++i) {
    const bool used = darkest[i] != std::numeric_limits<float>::infinity();
    const bool brighter = light_banned && m.luminance[i] > darkest[i];
    const bool redder = red_banned && m.red[i] > least_red[i];
    pulled_[i] = used && (brighter || redder);
    from_[i] = brighter ? darkest[i] : m.luminance[i];
    red_from_[i] = least_red[i];
  }

  out_ = refresh;
  out_.dac = &dac_;
  Limit(refresh, 0.0f);
  if (Allowed(refresh.pixels, measures_, now_, false)) {
    float lo = 0.0f, hi = 1.0f;  // allowed at lo, not at hi
    for (int step = 0; step < kSteps; ++step) {
      const float mid = (lo + hi) / 2;
      Limit(refresh, mid);
      (Allowed(refresh.pixels, measures_, now_, false) ? lo : hi) = mid;
    }
    // With the margin, or where even that is not let through (the readings need not grow
    // with the contrast), the most the rules allow.
    for (const float t : {WithMargin(refresh, lo), lo}) {
      Limit(refresh, t);
      if (Allowed(refresh.pixels, measures_, now_, true)) {
        ++counts_.palette;
        return Commit(out_, measures_);
      }
    }
  }
  pixels_ = last_pixels_;
  dac_ = last_dac_;
  measures_ = last_measures_;
  out_.pixels = pixels_.data();
  ++counts_.held;
  Allowed(pixels_.data(), measures_, now_, true);
  return Commit(out_, measures_);
}

const platform::Refresh& GentleStage::Commit(const platform::Refresh& shown,
                                             const PaletteMeasures& m) {
  // Kept for showing again; the copy is skipped when it is already there.
  if (shown.pixels != pixels_.data() && last_calmed_) {
    std::memcpy(pixels_.data(), shown.pixels, pixels_.size());
  }
  // The readings last looked at exactly this picture.
  for (FlashReading& reading : readings_.all()) reading.ShowPreviewed(now_);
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
