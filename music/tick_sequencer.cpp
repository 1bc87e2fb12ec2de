#include "music/tick_sequencer.h"

#include <algorithm>

namespace music {
namespace {
// How far behind the reading point the log still answers: more than any output's latency.
constexpr int64_t kLogHistoryFrames = 10 * 44'100;
}  // namespace

void TickSequencer::PlayOneTick() {
  const Tick tick = song_.PlayTick();
  log_.push_back({played_, tick.pair});
  pending_.insert(pending_.end(), tick.stereo, tick.stereo + 2 * tick.frames);
  played_ += static_cast<int64_t>(tick.frames);
}

void TickSequencer::PlayBeyond(int64_t frame) {
  while (log_.empty() || log_.back().first_frame <= frame) PlayOneTick();
}

void TickSequencer::Read(int16_t* stereo, size_t frames) {
  while (pending_.size() < 2 * frames) PlayOneTick();
  const auto end = pending_.begin() + static_cast<std::ptrdiff_t>(2 * frames);
  std::copy(pending_.begin(), end, stereo);
  pending_.erase(pending_.begin(), end);
  read_ += static_cast<int64_t>(frames);
  ForgetOldTicks();
}

SongPair TickSequencer::PairAt(int64_t frame) {
  if (frame < 0) return {};
  PlayBeyond(frame);
  const auto after =
      std::upper_bound(log_.begin(), log_.end(), frame,
                       [](int64_t f, const LoggedTick& tick) { return f < tick.first_frame; });
  // A frame older than the log's history gets its oldest tick.
  return after == log_.begin() ? log_.front().pair : std::prev(after)->pair;
}

int64_t TickSequencer::NextTickAfter(int64_t frame) {
  PlayBeyond(frame);
  const auto after =
      std::upper_bound(log_.begin(), log_.end(), frame,
                       [](int64_t f, const LoggedTick& tick) { return f < tick.first_frame; });
  return after->first_frame;
}

void TickSequencer::ForgetOldTicks() {
  while (log_.size() > 2 && log_[1].first_frame < read_ - kLogHistoryFrames) log_.pop_front();
}

}  // namespace music
