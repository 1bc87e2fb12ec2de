#include "host/display/flash_probe.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/vga.h"

namespace host {

FlashProbe::FlashProbe(bool enabled) : enabled_(enabled) {}

void FlashProbe::OnRefresh(const Refresh& refresh) {
  constexpr platform::Rgb6 kWhite{63, 63, 63};
  const bool white = refresh.mode == platform::kMode13h && (*refresh.dac)[0] == kWhite;
  if (white && !white_)
    flashes_.push_back({std::chrono::steady_clock::now(), refresh.tags.position, refresh.tags.row});
  white_ = white;
}

FlashProbe::~FlashProbe() {
  for (const Flash& flash : flashes_) {
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(flash.handed.time_since_epoch());
    std::fprintf(stderr, "flash: position %u row %u handed at %lld ns\n", flash.position, flash.row,
                 static_cast<long long>(ns.count()));
  }
}

}  // namespace host
