#include "host/gentle/gentle_stage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "host/gentle/calm_colour.h"
#include "host/gentle/calm_levels.h"
#include "host/gentle/flash_rules.h"

namespace gentle {
namespace {

// Whether counting `counted` now leaves the second within the rules. A change away from where
// the picture rested (a rise) also leaves room for the change back. With `reserve`, a change of
// a picture that swings both ways at once (a flash area one way, and half of one the other way
// at least) leaves room for two more: the way into a calm after it.
bool Room(const Changes& counted, ChangeCounter& changes, platform::Ticks now,
          const Shares* reserve = nullptr, int spare = 0) {
  if (counted.count() == 0) return true;
  const bool both_ways =
      reserve != nullptr && std::min(reserve->rising, reserve->falling) >= kFlashArea / 2;
  const int back = both_ways ? 2 : counted.count() == 1 && counted.last() == Way::kRising;
  return changes.InSecondBefore(now) + counted.count() + back + spare <= kMostChangesPerSecond;
}

// Whether a change `way` may not be made now.
bool Banned(Way way, ChangeCounter& changes, platform::Ticks now) {
  return changes.last() != way && !Room({way}, changes, now);
}

// Halvings of the contrast searched for: the limit found is within 1/256 of the most allowed.
constexpr int kSteps = 8;

}  // namespace

bool GentleStage::Allowed(const uint8_t* pixels, const PaletteMeasures& m, platform::Ticks now,
                          bool keep, bool reserve) {
  bool allowed = true;
  balanced_ = false;
  for (FlashReading& reading : readings_.all()) {
    const Changes counted = reading.Preview(pixels, m, keep);
    balanced_ |= counted.count() == 2 && reading.measured() == Measured::kLuminance;
    // A sweep this picture would complete once held is as good as counted now.
    allowed =
        Room(counted, reading.changes(), now, reserve ? &reading.LookedAt() : nullptr, spare_) &&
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
  const bool allowed = Allowed(refresh.pixels, m, now_, true, true);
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
    dac_[i] =
        levels_.pulled[i] ? PullToward((*refresh.dac)[i], levels_.toward[i], t) : (*refresh.dac)[i];
  }
  measures_ = Measure(dac_);
}

float GentleStage::WithMargin(const platform::Refresh& refresh, float most) {
  const auto within = [this] {
    for (int i = 0; i < 256; ++i) {
      if (!levels_.pulled[i]) continue;
      const float off = std::abs(measures_.luminance[i] - levels_.toward[i]);
      if (off > kGentleMargin * kLuminanceSwing) return false;
      if (measures_.red[i] - levels_.red_from[i] > kGentleMargin * kRedSwing) return false;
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

bool GentleStage::CalmedToward(const platform::Refresh& refresh, const PaletteMeasures& m,
                               const Bans& bans) {
  FindCalmLevels(refresh.pixels, m, last_pixels_.data(), last_measures_, bans, levels_);
  // Going to the mid level from elsewhere is a change made by choice: it keeps room for two
  // more, for a picture that cannot be calmed but by a change.
  spare_ = bans.balanced && !bans.near_where_shown ? 2 : 0;
  const bool calmed = SearchedContrast(refresh);
  spare_ = 0;
  return calmed;
}

bool GentleStage::SearchedContrast(const platform::Refresh& refresh) {
  Limit(refresh, 0.0f);
  if (!Allowed(refresh.pixels, measures_, now_, false)) return false;
  float lo = 0.0f, hi = 1.0f;  // allowed at lo, not at hi
  for (int step = 0; step < kSteps; ++step) {
    const float mid = (lo + hi) / 2;
    Limit(refresh, mid);
    (Allowed(refresh.pixels, measures_, now_, false) ? lo : hi) = mid;
  }
  // With the margin, or where even that is not let through (the readings need not grow with
  // the contrast), the most the rules allow.
  for (const float t : {WithMargin(refresh, lo), lo}) {
    Limit(refresh, t);
    if (Allowed(refresh.pixels, measures_, now_, true)) return true;
  }
  return false;
}

const platform::Refresh& GentleStage::Calmed(const platform::Refresh& refresh,
                                             const PaletteMeasures& m) {
  Bans bans;
  for (FlashReading& reading : readings_.all()) {
    const bool rise = Banned(Way::kRising, reading.changes(), now_);
    if (reading.measured() == Measured::kRed) {
      bans.redder |= rise;
    } else {
      bans.rise |= rise;
      bans.fall |= Banned(Way::kFalling, reading.changes(), now_);
    }
  }
  out_ = refresh;
  out_.dac = &dac_;
  // Toward a mid level where there is room for getting there (or where the picture rests there
  // already). A picture flashing up and down at once: toward it as far as its pixels were shown,
  // or with the other way not allowed either. Else toward where its pixels were, the way not
  // allowed, or, both ways not allowed, toward the mid level as far as its pixels were shown.
  Bans mid = bans;
  mid.balanced = true;
  Bans near = mid;
  near.near_where_shown = true;
  if (CalmedToward(refresh, m, mid) || (balanced_ && CalmedToward(refresh, m, near)) ||
      (balanced_ && !bans.rise && !bans.fall &&
       CalmedToward(refresh, m, {.rise = true, .redder = bans.redder})) ||
      CalmedToward(refresh, m, bans) || (!balanced_ && CalmedToward(refresh, m, near))) {
    ++counts_.palette;
    return Commit(out_, measures_);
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
