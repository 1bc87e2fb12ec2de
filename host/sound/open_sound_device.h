#pragma once
// The host's sound output: a PulseAudio (or PipeWire) server spoken to directly where one runs
// and SDL has not been told to use another driver, else SDL's output.
#include <memory>

#include "music/sound_device.h"

namespace host {

std::unique_ptr<music::SoundDevice> OpenHostSoundDevice(const music::DeviceRequest& request);

}  // namespace host
