#include "music/tick_timeline.h"

#include <algorithm>

namespace music {
namespace {
// How far behind the newest question the log still answers: more than any output's latency.
constexpr int64_t kHistoryFrames = 10 * kTimingRate;
}  // namespace

TickTimeline::TickTimeline(std::unique_ptr<XmpSong> song) : song_(std::move(song)) {
  song_->Start(kTimingRate);
}

void TickTimeline::PlayBeyond(int64_t frame) {
  while (log_.empty() || log_.back().first_frame <= frame) {
    const Tick tick = song_->PlayTick();
    log_.push_back({played_, tick.pair});
    played_ += static_cast<int64_t>(tick.frames);
  }
  while (log_.size() > 2 && log_[1].first_frame < frame - kHistoryFrames) log_.pop_front();
}

std::deque<TickTimeline::LoggedTick>::const_iterator TickTimeline::TickAfter(int64_t frame) const {
  return std::upper_bound(log_.begin(), log_.end(), frame,
                          [](int64_t f, const LoggedTick& tick) { return f < tick.first_frame; });
}

SongPair TickTimeline::PairAt(int64_t frame) {
  if (frame < 0) return {};
  PlayBeyond(frame);
  const auto after = TickAfter(frame);
  // A frame older than the log's history gets its oldest tick.
  return after == log_.begin() ? log_.front().pair : std::prev(after)->pair;
}

int64_t TickTimeline::NextTickAfter(int64_t frame) {
  PlayBeyond(frame);
  return TickAfter(frame)->first_frame;
}

}  // namespace music
