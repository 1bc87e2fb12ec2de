#pragma once
// Runs the presentation on a machine, on the calling thread, to its end.
#include "platform/machine.h"

namespace host {

struct ProgramResult {
  int exit_code = 0;
  bool switched_off = false;  // stopped from outside (window closed, signal)
};

ProgramResult RunProgram(platform::Machine& machine);

// Tags each refresh of `machine` with the audible song pair and the running step.
void TagRefreshes(platform::Machine& machine);

}  // namespace host
