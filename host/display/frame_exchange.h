#pragma once
// Hands the newest refresh from the machine's thread to the thread that shows it. The machine
// never waits for the display: a refresh the display did not take in time is replaced.
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

#include "host/display/refresh.h"
#include "platform/vga.h"

namespace host {

struct Frame {
  int64_t number = -1;
  platform::Ticks time = 0;  // its moment on the machine's clock, from the start
  uint8_t mode = platform::kMode03h;
  std::array<uint8_t, platform::kScreenBytes> pixels{};
  platform::Palette dac{};
  RefreshTags tags;
  // When the machine handed it over, on the host's steady clock: how late it reached the screen.
  std::chrono::steady_clock::time_point sampled_at{};
};

class FrameExchange final : public RefreshSink {
 public:
  // `on_new_frame` runs on the machine's thread once per frame not yet taken (keep it short).
  explicit FrameExchange(std::function<void()> on_new_frame = {})
      : on_new_frame_(std::move(on_new_frame)) {}

  void OnRefresh(const Refresh& refresh) override;
  // Copies the newest frame into `out` if it is newer than the last one taken.
  bool TakeNewest(Frame& out);

 private:
  std::function<void()> on_new_frame_;
  std::mutex mutex_;
  Frame newest_;
  int64_t taken_ = -1;
  std::atomic<bool> waiting_{false};  // a frame is waiting to be taken
};

}  // namespace host
