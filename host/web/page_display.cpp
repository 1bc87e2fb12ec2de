#include "host/web/page_display.h"

#include <algorithm>

#include "host/display/palette_widening.h"
#include "host/web/web_sound_device.h"

namespace host::web {
void PageDisplay::OnRefresh(const host::Refresh& refresh) {
  if (number_ >= 0) skipped_ += refresh.number - number_ - 1;
  number_ = refresh.number;
  time_ = refresh.time;
  tags_ = refresh.tags;
  WebSoundDevice* sound = OpenDevice();
  heard_ = sound != nullptr ? static_cast<double>(sound->PlayingFrame()) : -1;
  text_mode_ = refresh.mode != platform::kMode13h;
  std::copy_n(refresh.pixels, kPixels, pixels_.begin());
  dac_ = *refresh.dac;
  fresh_ = true;
}

const uint8_t* PageDisplay::TakeNewest() {
  if (!fresh_) return nullptr;
  fresh_ = false;
  if (text_mode_) {
    rgba_.fill(0xFF000000u);
  } else {
    // Canvas pixels are R, G, B, A in memory: 0xAABBGGRR as a little-endian word.
    const WidePalette wide = WidenPalette(dac_);
    uint32_t colours[256];
    for (size_t i = 0; i < wide.size(); ++i)
      colours[i] =
          0xFF000000u | uint32_t{wide[i][2]} << 16 | uint32_t{wide[i][1]} << 8 | wide[i][0];
    for (int i = 0; i < kPixels; ++i)
      rgba_[static_cast<size_t>(i)] = colours[pixels_[static_cast<size_t>(i)]];
  }
  return reinterpret_cast<const uint8_t*>(rgba_.data());
}

}  // namespace host::web
