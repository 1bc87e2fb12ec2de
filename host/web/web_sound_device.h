#pragma once
// The page's sound output: Web Audio through an AudioWorklet (sound-worklet.js). The worker's
// script keeps the worklet's queue filled by asking for the kit's next frames (NextFrames) from
// its event loop, while the program sleeps, as SDL's thread asks natively; it tells which frame
// of the stream is heard now from the worklet's reports and the context's output timestamps.
#include <memory>
#include <vector>

#include "music/sound_device.h"

namespace host::web {

class WebSoundDevice final : public music::SoundDevice {
 public:
  explicit WebSoundDevice(music::AudioSource& source) : source_(source) {}
  ~WebSoundDevice() override;

  void Start() override;
  int64_t PlayingFrame() override;
  void Close() override;
  bool Lost() override;

  // The next `frames` frames of the stream, interleaved stereo, as mixed; valid until the next
  // call.
  const int16_t* NextFrames(size_t frames);
  // The loudness to play them at, 0 to 100.
  int Loudness() const { return source_.Loudness(); }

 private:
  music::AudioSource& source_;
  std::vector<int16_t> block_;
  bool open_ = false;
};

// The page's output when its sound started (the browser allowed it), else nullptr: the kit then
// plays silent with the same timing.
std::unique_ptr<music::SoundDevice> OpenWebSoundDevice(const music::DeviceRequest& request);

// The device open now, if any: the one the worker's script feeds.
WebSoundDevice* OpenDevice();

}  // namespace host::web
