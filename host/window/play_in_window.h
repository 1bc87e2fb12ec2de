#pragma once
// Plays the presentation in real time in a window: the machine on a thread of its own, the
// window and its events on this one.
#include <optional>
#include <string>

#include "host/app/options.h"
#include "platform/machine.h"

namespace host {

// The program's exit code; -1 with `error` set when no window could be opened.
// `length`: how long the presentation runs, for the title's time, if known.
int PlayInWindow(const Options& options, const platform::MachineConfig& config,
                 std::optional<platform::Ticks> length, std::string& error);

}  // namespace host
