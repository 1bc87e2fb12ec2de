#pragma once
// The host's sound output as the kit sees it. The host implements it (PulseAudio or SDL2, the
// page's AudioWorklet); the kit falls back
// to its silent device when none can be opened.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace music {

// What a device plays: called on the device's own thread for each block it wants.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Writes `frames` interleaved stereo frames, 16-bit signed.
  virtual void Fill(int16_t* stereo, size_t frames) = 0;
  // For an output that queues far ahead (the page's): Fill hands the frames as mixed while it
  // is on, and the output plays them at Loudness() itself, so that mute and volume are heard
  // at once however much is queued.
  virtual void LeaveLoudnessToOutput(bool /*on*/) {}
  // The viewer's loudness now, 0 (silent) to 100 (as mixed).
  virtual int Loudness() const { return 100; }
};

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // Begins pulling blocks from the source given at opening.
  virtual void Start() = 0;
  // Index of the frame of the device's stream heard right now: frames handed over by the source
  // minus those still buffered on their way out. Negative while the first ones are still in the
  // buffer. Called on the program's thread.
  virtual int64_t PlayingFrame() = 0;
  // Stops pulling and closes the output; throws KitError if that fails.
  virtual void Close() = 0;
  // True once the output has gone away under the program (unplugged, its server stopped): the
  // kit then plays on with the silent device. Called on the program's thread.
  virtual bool Lost() { return false; }
};

struct DeviceRequest {
  int rate;  // frames a second, stereo 16-bit
  AudioSource* source;
};

// Opens the host's output, or returns nullptr when it cannot be opened.
using SoundDeviceFactory = std::function<std::unique_ptr<SoundDevice>(const DeviceRequest&)>;

}  // namespace music
