#include "music/tick_timeline.h"

namespace music {
namespace {
// How far behind the newest question the log still answers: more than any output's latency.
constexpr int64_t kHistoryFrames = 10 * kTimingRate;
}  // namespace

TickTimeline::TickTimeline(std::unique_ptr<XmpSong> song) : song_(std::move(song)) {
  song_->Start(kTimingRate);
}

void TickTimeline::PlayBeyond(int64_t frame) {
  while (log_.EndsBy(frame)) {
    const Tick tick = song_->PlayTick();
    log_.Add(played_, tick.pair);
    played_ += static_cast<int64_t>(tick.frames);
  }
  log_.ForgetBefore(frame - kHistoryFrames);
}

SongPair TickTimeline::PairAt(int64_t frame) {
  if (frame < 0) return {};
  PlayBeyond(frame);
  return log_.PairAt(frame);
}

int64_t TickTimeline::NextTickAfter(int64_t frame) {
  PlayBeyond(frame);
  return log_.NextTickAfter(frame);
}

}  // namespace music
