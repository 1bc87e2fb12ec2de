#include "host/record/outputs/frame_rate_output.h"

#include "platform/clock.h"

namespace host {

// Frame k begins at k / rate seconds, refresh n at n * kTicksPerRefresh ticks: the frames before
// refresh n are those with k * kTicksPerSecond < n * kTicksPerRefresh * rate, rounded up.
int64_t FramesBefore(int64_t refreshes, int rate) {
  const int64_t ticks = refreshes * platform::kTicksPerRefresh * rate;
  return (ticks + platform::kTicksPerSecond - 1) / platform::kTicksPerSecond;
}

void FrameRateOutput::Frame(const Refresh& refresh) {
  if (first_ < 0) first_ = refresh.number;
  const int64_t n = refresh.number - first_;
  for (int64_t k = FramesBefore(n, rate_); k < FramesBefore(n + 1, rate_); ++k)
    output_->Frame(refresh);
}

}  // namespace host
