#pragma once
// Where the viewer's session plays: a window when one opens, else the terminal when standard
// output is one. The session is made here from the shared settings, for the output chosen (the
// window's at its display's rate), and handed to it.
#include "host/app/options.h"
#include "host/session/session.h"
#include "host/terminal/play_in_terminal.h"
#include "host/viewer/viewer_settings.h"
#include "host/window/play_in_window.h"

namespace host {

// What the command line asks of the outputs that play.
struct PlayChoice {
  DisplayChoice display = DisplayChoice::kAuto;
  WindowSettings window;
  VgaRate vga_rate = VgaRate::kVga;
  TerminalSettings terminal;
  // Told of the runner made for the output, before the output adds its sinks and starts it (a
  // test's sink of its own).
  std::function<void(ProgramRunner&)> made = {};
};

// The program's exit code; 1 when neither output can be used, said in one line on standard
// error.
int Play(const PlayChoice& choice, const SessionSettings& shared, const ViewerSettings& viewer);

}  // namespace host
