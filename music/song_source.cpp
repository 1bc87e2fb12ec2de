#include "music/song_source.h"

#include <algorithm>

namespace music {

void SongSource::Fill(int16_t* stereo, size_t frames) {
  std::lock_guard lock(mutex_);
  if (sequencer_ != nullptr) {
    sequencer_->Read(stereo, frames);
  } else {
    std::fill(stereo, stereo + 2 * frames, int16_t{0});
  }
  frames_filled_ += static_cast<int64_t>(frames);
}

void SongSource::Reset() {
  std::lock_guard lock(mutex_);
  sequencer_ = nullptr;
  frames_filled_ = 0;
  song_start_ = 0;
}

void SongSource::Play(TickSequencer* sequencer) {
  std::lock_guard lock(mutex_);
  sequencer_ = sequencer;
  song_start_ = frames_filled_;
}

SongPair SongSource::PairAtStreamFrame(int64_t frame) {
  std::lock_guard lock(mutex_);
  if (sequencer_ == nullptr) return {};
  return sequencer_->PairAt(frame - song_start_);
}

int64_t SongSource::NextTickAfterStreamFrame(int64_t frame) {
  std::lock_guard lock(mutex_);
  if (sequencer_ == nullptr) return -1;
  return song_start_ + sequencer_->NextTickAfter(std::max<int64_t>(frame - song_start_, -1));
}

int64_t SongSource::SongStartFrame() {
  std::lock_guard lock(mutex_);
  return song_start_;
}

int64_t SongSource::FramesFilled() {
  std::lock_guard lock(mutex_);
  return frames_filled_;
}

}  // namespace music
