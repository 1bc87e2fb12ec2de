#pragma once
// Where the recorder takes the kit's sound from.
#include <cstddef>
#include <cstdint>

namespace music {

// The rate the song is mixed at unless the kit is told another (a video's 48 kHz).
inline constexpr int kMixRate = 44'100;

// Receives every sample frame the kit plays by the machine's clock (the silent device, virtual
// time), in order and without gaps: frame n is the one that plays at platform::TimeOfSample(n,
// the kit's mix rate), counted from machine time 0, silence before PlayModule and after StopModule.
// Called on the program's thread; `stereo` holds `frames` interleaved left/right pairs, valid
// only during the call.
class SampleSink {
 public:
  virtual ~SampleSink() = default;
  virtual void OnSamples(int64_t first_frame, const int16_t* stereo, size_t frames) = 0;
};

}  // namespace music
