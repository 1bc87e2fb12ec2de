#include "host/frame_exchange.h"

#include <cstring>

namespace host {

void FrameExchange::OnRefresh(const platform::Refresh& refresh) {
  {
    std::lock_guard lock(mutex_);
    newest_.number = refresh.number;
    newest_.mode = refresh.mode;
    std::memcpy(newest_.pixels.data(), refresh.pixels, newest_.pixels.size());
    newest_.dac = *refresh.dac;
    newest_.position = refresh.tags.position;
    newest_.row = refresh.tags.row;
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
