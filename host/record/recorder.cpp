#include "host/record/recorder.h"

#include <algorithm>

#include "host/record/record_error.h"

namespace host {

int64_t FirstSampleFrom(platform::Ticks t, int rate) {
  const int64_t s = platform::SampleAt(t, rate);
  return platform::TimeOfSample(s, rate) >= t ? s : s + 1;
}

RecordEnd Recorder::EndAt(const Refresh& refresh, bool in_range) const {
  if (written_ > 0 && !in_range) return RecordEnd::kLeftRange;
  if (refresh.tags.loops > 0) return RecordEnd::kStartedOver;
  if (written_ == 0) return RecordEnd::kNone;
  if (limit_ && refresh.time - first_written_at_ >= *limit_) return RecordEnd::kLimit;
  return RecordEnd::kNone;
}

void Recorder::OnRefresh(const Refresh& refresh) {
  if (!error_.empty() || ended_ != RecordEnd::kNone) return;
  const bool in_range = range_.Contains(refresh.tags.position);
  ended_ = EndAt(refresh, in_range);
  if (ended_ != RecordEnd::kNone) {
    // The last written refresh stays the current span, so that the rest of its sound, which
    // the kit hands on as this refresh begins, still goes in.
    ended_at_ = refresh.time;
    machine_.PowerOff();
    return;
  }
  try {
    // Refreshes come one after another in virtual time: this span begins where the last ended.
    span_end_ = FirstSampleFrom(platform::Machine::RefreshStart(refresh.number + 1), rate_);
    span_written_ = in_range;
    if (span_written_) {
      if (written_ == 0) {
        first_written_at_ = refresh.time;
        first_written_frame_ =
            FirstSampleFrom(platform::Machine::RefreshStart(refresh.number), rate_);
      }
      output_.Frame(refresh);
      ++written_;
    }
    Drain();
  } catch (const RecordError& e) {
    Fail(e.what());
  }
}

void Recorder::OnSamples(int64_t first_frame, const int16_t* stereo, size_t frames) {
  if (!error_.empty()) return;
  // The kit hands on every frame once, in order: frames before this one are all here.
  if (pending_.empty()) pending_first_ = first_frame;
  pending_.insert(pending_.end(), stereo, stereo + 2 * frames);
  try {
    Drain();
  } catch (const RecordError& e) {
    Fail(e.what());
  }
}

void Recorder::Drain() {
  const int64_t available = static_cast<int64_t>(pending_.size() / 2);
  const int64_t count = std::clamp<int64_t>(span_end_ - pending_first_, 0, available);
  if (count == 0) return;
  if (span_written_) output_.Sound(pending_.data(), static_cast<size_t>(count));
  pending_.erase(pending_.begin(), pending_.begin() + 2 * count);
  pending_first_ += count;
}

void Recorder::Finish() {
  if (!error_.empty()) throw RecordError(error_);
  if (written_ == 0)
    throw RecordError("nothing to record: the song never stood at those positions");
  // The program may end before the last refresh is over; the rest of it is silence (all of it
  // when the kit played none, as with a scripted song).
  if (span_written_) {
    if (pending_.empty()) pending_first_ = std::max(pending_first_, first_written_frame_);
    const int64_t missing = span_end_ - pending_first_ - static_cast<int64_t>(pending_.size() / 2);
    if (missing > 0) {
      const std::vector<int16_t> silence(static_cast<size_t>(2 * missing), 0);
      pending_.insert(pending_.end(), silence.begin(), silence.end());
    }
    Drain();
  }
  output_.Finish();
}

void Recorder::Fail(const char* what) {
  error_ = what;
  machine_.PowerOff();
}

}  // namespace host
