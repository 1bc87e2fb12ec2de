#include "music/song_source.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace music {

void SongSource::Fill(int16_t* stereo, size_t frames) {
  std::lock_guard lock(mutex_);
  size_t done = 0;
  while (done < frames) {
    int16_t* out = stereo + 2 * done;
    const size_t left = frames - done;
    const int64_t at = frames_filled_ + static_cast<int64_t>(done);
    if (sequencer_ == nullptr || (held_ && gain_ == 0)) {
      // The song waits: the stream goes on in silence.
      if (sequencer_ != nullptr && !spans_.back().held) BeginSpan(at, true);
      std::fill(out, out + 2 * left, int16_t{0});
      break;
    }
    if (spans_.back().held) BeginSpan(at, false);
    const int target = held_ ? 0 : kHoldFadeFrames;
    const size_t steady = gain_ == target ? left : std::min<size_t>(left, std::abs(target - gain_));
    if (gain_ == target) {
      sequencer_->Read(out, steady);
    } else {
      ReadFaded(out, steady);
    }
    song_read_ += static_cast<int64_t>(steady);
    done += steady;
  }
  frames_filled_ += static_cast<int64_t>(frames);
  if (!loudness_by_output_) ApplyLoudness(stereo, frames);
}

void SongSource::SetLoudness(int percent) {
  loudness_target_ = std::clamp(percent, 0, 100);
}

// The same fade as a hold's, from one loudness to the next; nothing to do at full loudness.
void SongSource::ApplyLoudness(int16_t* stereo, size_t frames) {
  const int target = loudness_target_.load() * kHoldFadeFrames;
  if (loudness_ == target && target == 100 * kHoldFadeFrames) return;
  constexpr int kFull = 100 * kHoldFadeFrames;
  const int step = 100;  // from silence to full in kHoldFadeFrames frames
  for (size_t i = 0; i < 2 * frames; i += 2) {
    if (loudness_ != target)
      loudness_ = loudness_ < target ? std::min(target, loudness_ + step)
                                     : std::max(target, loudness_ - step);
    stereo[i] = static_cast<int16_t>(int64_t{stereo[i]} * loudness_ / kFull);
    stereo[i + 1] = static_cast<int16_t>(int64_t{stereo[i + 1]} * loudness_ / kFull);
  }
}

// One step of the gain a frame, towards silence when held and back to full when not.
void SongSource::ReadFaded(int16_t* stereo, size_t frames) {
  sequencer_->Read(stereo, frames);
  const int step = held_ ? -1 : 1;
  for (size_t i = 0; i < 2 * frames; i += 2) {
    gain_ += step;
    stereo[i] = static_cast<int16_t>(stereo[i] * gain_ / kHoldFadeFrames);
    stereo[i + 1] = static_cast<int16_t>(stereo[i + 1] * gain_ / kHoldFadeFrames);
  }
}

void SongSource::BeginSpan(int64_t from, bool held) {
  spans_.push_back({from, held, from - song_read_, song_read_});
  // Only frames still on their way out are asked about: a few spans back is plenty.
  while (spans_.size() > 8) spans_.pop_front();
}

int64_t SongSource::SongFrameAt(int64_t stream_frame) const {
  auto span = std::find_if(spans_.rbegin(), spans_.rend(),
                           [stream_frame](const Span& s) { return s.from <= stream_frame; });
  if (span == spans_.rend()) span = std::prev(spans_.rend());  // before the oldest: as it began
  return span->held ? span->held_at : stream_frame - span->offset;
}

void SongSource::Reset() {
  std::lock_guard lock(mutex_);
  sequencer_ = nullptr;
  frames_filled_ = 0;
  spans_.clear();
  held_ = false;
  gain_ = kHoldFadeFrames;
}

void SongSource::Play(TickSequencer* sequencer) {
  std::lock_guard lock(mutex_);
  sequencer_ = sequencer;
  song_read_ = 0;
  spans_.clear();
  spans_.push_back({frames_filled_, false, frames_filled_, 0});
}

void SongSource::Hold(bool held) {
  std::lock_guard lock(mutex_);
  held_ = held;
}

SongPair SongSource::PairAtStreamFrame(int64_t frame) {
  std::lock_guard lock(mutex_);
  if (sequencer_ == nullptr) return {};
  return sequencer_->PairAt(SongFrameAt(frame));
}

SongPair SongSource::PairAtSongFrame(int64_t frame) {
  std::lock_guard lock(mutex_);
  if (sequencer_ == nullptr) return {};
  return sequencer_->PairAt(frame);
}

int64_t SongSource::NextTickAfterSongFrame(int64_t frame) {
  std::lock_guard lock(mutex_);
  if (sequencer_ == nullptr) return frame;
  return sequencer_->NextTickAfter(frame);
}

int64_t SongSource::NextTickAfterStreamFrame(int64_t frame) {
  std::lock_guard lock(mutex_);
  if (sequencer_ == nullptr || spans_.back().held) return -1;
  const int64_t next = sequencer_->NextTickAfter(std::max<int64_t>(SongFrameAt(frame), -1));
  return next + spans_.back().offset;
}

int64_t SongSource::SongFrameAtStreamFrame(int64_t frame) {
  std::lock_guard lock(mutex_);
  if (spans_.empty()) return frame - frames_filled_;
  return SongFrameAt(frame);
}

int64_t SongSource::FramesFilled() {
  std::lock_guard lock(mutex_);
  return frames_filled_;
}

}  // namespace music
