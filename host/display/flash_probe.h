#pragma once
// With VILKUSET_STATS=1, notes each flash of the presentation: a refresh whose background
// (colour 0) is white after one whose is not, the song pair it shows and when the machine
// handed it to the display, on the steady clock. Told on standard error at the end, one
// "flash:" line each, for a check to set against the moment the sound server played that row.
#include <chrono>
#include <cstdint>
#include <vector>

#include "host/display/refresh.h"

namespace host {

class FlashProbe final : public RefreshSink {
 public:
  explicit FlashProbe(bool enabled);
  ~FlashProbe() override;
  FlashProbe(const FlashProbe&) = delete;
  FlashProbe& operator=(const FlashProbe&) = delete;

  bool Enabled() const { return enabled_; }
  void OnRefresh(const Refresh& refresh) override;

 private:
  struct Flash {
    std::chrono::steady_clock::time_point handed;
    uint16_t position, row;
  };
  bool enabled_ = false;
  bool white_ = false;
  std::vector<Flash> flashes_;
};

}  // namespace host
