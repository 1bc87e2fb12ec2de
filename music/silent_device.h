#pragma once
// The "No Sound" device: plays nothing, but takes its frames from the source at the pace of the
// emulated PC's clock, exactly as a sound card would, so that the song keeps the same timing.
// Its stream starts at machine time 0; each frame it takes goes to the recorder's sink, if any.
#include <vector>

#include "music/sample_sink.h"
#include "music/sound_device.h"
#include "platform/machine.h"

namespace music {

class SilentDevice final : public SoundDevice {
 public:
  SilentDevice(platform::Machine& machine, AudioSource& source, SampleSink* sink, int rate)
      : machine_(machine), source_(source), sink_(sink), rate_(rate) {}

  void Start() override { AdvanceTo(machine_.Now()); }
  int64_t PlayingFrame() override;
  void Close() override { AdvanceTo(machine_.Now()); }

  // Takes every frame that has begun to play by machine time t.
  void AdvanceTo(platform::Ticks t);
  // Carries on the stream of an output that was lost: `playing` is the frame heard now, and the
  // source has handed out frames up to `taken` already.
  void Continue(int64_t playing, int64_t taken);

 private:
  platform::Machine& machine_;
  AudioSource& source_;
  SampleSink* sink_;
  int rate_;  // sample frames a second
  int64_t frames_taken_ = 0;
  int64_t offset_ = 0;  // stream frame minus the frame of machine time
  std::vector<int16_t> block_;
};

}  // namespace music
