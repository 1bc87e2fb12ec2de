#pragma once
// What the VGA hands to the display once per refresh.
#include <cstdint>

#include "platform/clock.h"
#include "platform/default_palette.h"

namespace platform {

struct Refresh {
  int64_t number;         // 0 for the first refresh after power-on
  Ticks time;             // when it was sampled
  uint8_t mode;           // video mode: 13h graphics, 03h text
  const uint8_t* pixels;  // 64,000 palette indices, row 0 first
  const Palette* dac;     // 256 entries, 6 bits each
};

// A display: a window, a recorder, a test. Called on the machine's thread, every refresh in order.
// The data is valid only during the call.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void OnRefresh(const Refresh& refresh) = 0;
};

}  // namespace platform
