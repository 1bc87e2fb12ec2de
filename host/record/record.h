#pragma once
// Renders the whole presentation offline, in virtual time: PNG frames, a WAV file or a video.
#include "host/app/options.h"
#include "music/kit_options.h"
#include "platform/machine.h"

namespace host {

// Runs the presentation with no window and no sound device and writes options.record; returns
// the exit code (the presentation's, or 1 after a recording error, reported on stderr). The kit
// is set up as for playing; the recording replaces its sound output.
int Record(const Options& options, platform::MachineConfig config, const music::KitOptions& kit);

}  // namespace host
