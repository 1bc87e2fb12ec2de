#pragma once
// Plays the presentation in real time in the terminal, in 24-bit colour half-block text.
#include <optional>
#include <string>

#include "host/app/options.h"
#include "platform/machine.h"

namespace host {

// The program's exit code; -1 with `error` set when the terminal cannot be used. `length`: how
// long the presentation runs, for the bottom line's time, if known.
int PlayInTerminal(const Options& options, const platform::MachineConfig& config,
                   std::optional<platform::Ticks> length, std::string& error);

}  // namespace host
