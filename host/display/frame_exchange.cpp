#include "host/display/frame_exchange.h"

#include <cstring>

namespace host {

void FrameExchange::OnRefresh(const Refresh& refresh) {
  {
    std::lock_guard lock(mutex_);
    newest_.number = refresh.number;
    newest_.time = refresh.time;
    newest_.mode = refresh.mode;
    std::memcpy(newest_.pixels.data(), refresh.pixels, newest_.pixels.size());
    newest_.dac = *refresh.dac;
    newest_.tags = refresh.tags;
    newest_.sampled_at = std::chrono::steady_clock::now();
  }
  if (!waiting_.exchange(true) && on_new_frame_) on_new_frame_();
}

bool FrameExchange::TakeNewest(Frame& out) {
  waiting_ = false;
  std::lock_guard lock(mutex_);
  if (newest_.number == taken_) return false;
  out = newest_;
  taken_ = newest_.number;
  return true;
}

}  // namespace host
