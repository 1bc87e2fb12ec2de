#pragma once
// Plays the presentation in real time in the terminal: half blocks, or real pixels where the
// terminal shows them (sixel, kitty's protocol).
#include <functional>
#include <string>

#include "host/display/frame_exchange.h"
#include "host/runner/program_runner.h"
#include "host/terminal/terminal_picture.h"
#include "host/viewer/viewer_settings.h"
#include "music/kit_options.h"

namespace host {

// What only the terminal has.
struct TerminalSettings {
  TerminalGraphicsChoice graphics = TerminalGraphicsChoice::kAuto;
  bool stats = false;  // what the terminal output did, told after the terminal is back
  music::KitOptions song = {};  // the song played: the inside view's patterns
  // Told of each refresh just after its picture has been written (a test's view of the terminal).
  std::function<void(const Frame&)> shown = {};
};

// Plays `runner`'s session, which has not started, on standard output's terminal, the keys
// from standard input. The program's exit code; -1 with `error` set when the terminal cannot be
// used.
int PlayInTerminal(ProgramRunner& runner, const TerminalSettings& terminal,
                   const ViewerSettings& viewer, std::string& error);

}  // namespace host
