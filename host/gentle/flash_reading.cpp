#include "host/gentle/flash_reading.h"

#include <limits>

#include "host/gentle/flash_rules.h"

namespace gentle {
namespace {

float Swing(Measured m) {
  return m == Measured::kLuminance ? kLuminanceSwing : kRedSwing;
}
float DarkerBelow(Measured m) {
  return m == Measured::kLuminance ? kDarkerBelow : std::numeric_limits<float>::infinity();
}

}  // namespace

FlashReading::FlashReading(ReadingKind kind, Measured measured)
    : kind_(kind),
      measured_(measured),
      pixels_(kind == ReadingKind::kPerPixel ? kPicturePixels : 0, Swing(measured),
              DarkerBelow(measured)),
      patches_(Swing(measured), DarkerBelow(measured)) {}

const float* FlashReading::Values(const PaletteMeasures& m) const {
  return measured_ == Measured::kLuminance ? m.luminance.data() : m.red.data();
}

Changes FlashReading::Preview(const uint8_t* indices, const PaletteMeasures& m, bool keep) {
  const float* values = Values(m);
  Shares shares;
  if (kind_ == ReadingKind::kOverPatches) {
    shares = patches_.Preview(indices, values);
  } else {
    shares = keep ? pixels_.PreviewToShow(indices, values) : pixels_.Preview(indices, values);
  }
  const Changes counted = changes_.Counts(shares);
  if (keep) previewed_ = counted;
  looked_at_ = counted;
  looked_at_shares_ = shares;
  return counted;
}

Changes FlashReading::HeldAfterPreviewed() const {
  if (kind_ != ReadingKind::kOverPatches || looked_at_.count() > 0) return {};
  return changes_.Counts(patches_.HeldAfterPreviewed());
}

void FlashReading::ShowPreviewed(platform::Ticks now) {
  if (kind_ == ReadingKind::kOverPatches) {
    patches_.ShowPreviewed();
    if (previewed_.count() > 0) patches_.Counted();
  } else {
    pixels_.ShowPreviewed();
  }
  changes_.Count(previewed_, now);
  previewed_ = {};
}

Changes FlashReading::Show(const uint8_t* indices, const PaletteMeasures& m, platform::Ticks now) {
  const Changes counted = Preview(indices, m);
  ShowPreviewed(now);
  return counted;
}

FlashReadings::FlashReadings()
    : readings_{FlashReading(ReadingKind::kOverPatches, Measured::kLuminance),
                FlashReading(ReadingKind::kOverPatches, Measured::kRed),
                FlashReading(ReadingKind::kPerPixel, Measured::kLuminance),
                FlashReading(ReadingKind::kPerPixel, Measured::kRed)} {}

}  // namespace gentle
