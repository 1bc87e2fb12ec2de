#pragma once
// The host's sound output on SDL2: 44,100 Hz, 16-bit stereo, a small buffer.
#include <memory>

#include "music/sound_device.h"

namespace host {

// Frames per SDL buffer: 512 is 11.6 ms, small enough for sight and sound to agree.
inline constexpr int kSdlBufferFrames = 512;

// Opens SDL's default audio output for the kit, or returns nullptr when SDL has no audio
// (SDL_Init fails) or no device opens. SDL_AUDIODRIVER chooses the driver as usual.
std::unique_ptr<music::SoundDevice> OpenSdlSoundDevice(const music::DeviceRequest& request);

}  // namespace host
