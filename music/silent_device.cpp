#include "music/silent_device.h"

#include <algorithm>

namespace music {

using platform::SampleAt;

int64_t SilentDevice::PlayingFrame() {
  const platform::Ticks now = machine_.Now();
  AdvanceTo(now);
  return SampleAt(now, rate_) + offset_;
}

void SilentDevice::Continue(int64_t playing, int64_t taken) {
  offset_ = playing - SampleAt(machine_.Now(), rate_);
  frames_taken_ = taken;
}

void SilentDevice::AdvanceTo(platform::Ticks t) {
  // Blocks of bounded size, so a long wait needs no large buffer.
  constexpr int64_t kMaxBlock = 4096;
  const int64_t end = SampleAt(t, rate_) + offset_ + 1;
  while (frames_taken_ < end) {
    const auto frames = static_cast<size_t>(std::min(end - frames_taken_, kMaxBlock));
    block_.resize(2 * frames);
    source_.Fill(block_.data(), frames);
    if (sink_ != nullptr) sink_->OnSamples(frames_taken_, block_.data(), frames);
    frames_taken_ += static_cast<int64_t>(frames);
  }
}

}  // namespace music
