#pragma once
// The host's sound output on a PulseAudio server (or PipeWire's), spoken to directly: the
// server tells which frame its sink plays right now, its own buffers and the device's included,
// which SDL's callbacks cannot (they say when a block was taken, not when it is heard, and a
// server may hold the first blocks for a long while before it starts).
#include <memory>

#include "music/sound_device.h"

namespace host {

// Frames the server is asked to hold for the program: 93 ms, asked for a quarter at a time. The
// row shown is the one the server says it plays, so the buffer's length moves nothing on screen;
// the presentation reads no keys, so nothing waits on it either. A longer one wakes the program
// and the server less often (the server took 5% of a core with 23 ms asked for in halves, 1%
// now) and rides out a busy machine.
inline constexpr int kPulseBufferFrames = 4096;

// Opens a stream on the default sink of the server libpulse finds (PULSE_SERVER, the user's
// session), or returns nullptr when there is none or it refuses the stream.
std::unique_ptr<music::SoundDevice> OpenPulseSoundDevice(const music::DeviceRequest& request);

}  // namespace host
