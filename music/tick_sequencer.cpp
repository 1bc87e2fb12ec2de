#include "music/tick_sequencer.h"

#include <algorithm>

namespace music {
namespace {
// How far behind the reading point the log still answers: more than any output's latency.
constexpr int64_t kLogHistoryFrames = 10 * 44'100;
}  // namespace

void TickSequencer::PlayOneTick() {
  const Tick tick = song_.PlayTick();
  log_.Add(played_, tick.pair);
  pending_.insert(pending_.end(), tick.stereo, tick.stereo + 2 * tick.frames);
  played_ += static_cast<int64_t>(tick.frames);
}

void TickSequencer::PlayBeyond(int64_t frame) {
  while (log_.EndsBy(frame)) PlayOneTick();
}

void TickSequencer::Read(int16_t* stereo, size_t frames) {
  while (pending_.size() < 2 * frames) PlayOneTick();
  const auto end = pending_.begin() + static_cast<std::ptrdiff_t>(2 * frames);
  std::copy(pending_.begin(), end, stereo);
  pending_.erase(pending_.begin(), end);
  read_ += static_cast<int64_t>(frames);
  log_.ForgetBefore(read_ - kLogHistoryFrames);
}

SongPair TickSequencer::PairAt(int64_t frame) {
  if (frame < 0) return {};
  PlayBeyond(frame);
  return log_.PairAt(frame);
}

int64_t TickSequencer::NextTickAfter(int64_t frame) {
  PlayBeyond(frame);
  return log_.NextTickAfter(frame);
}

}  // namespace music
