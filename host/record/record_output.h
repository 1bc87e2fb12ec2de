#pragma once
// Where a recording goes: a folder of frames, a WAV file or a video. Each output gets the
// refreshes and the sound that are to be written, in order; only Finish() makes it final, and
// an output destroyed without it leaves nothing behind that could pass for a good recording.
#include <cstddef>
#include <cstdint>

#include "host/display/refresh.h"

namespace host {

class RecordOutput {
 public:
  virtual ~RecordOutput() = default;
  // Each throws RecordError.
  virtual void Frame(const Refresh& refresh) = 0;
  virtual void Sound(const int16_t* stereo, size_t frames) = 0;
  virtual void Finish() = 0;
};

}  // namespace host
