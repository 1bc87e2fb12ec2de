#pragma once
// Plays the presentation in real time in the terminal: half blocks, or real pixels where the
// terminal shows them (sixel, kitty's protocol).
#include <string>

#include "host/session/session.h"
#include "host/terminal/terminal_picture.h"
#include "host/viewer/viewer_settings.h"

namespace host {

// What only the terminal has.
struct TerminalSettings {
  TerminalGraphicsChoice graphics = TerminalGraphicsChoice::kAuto;
};

// The program's exit code; -1 with `error` set when the terminal cannot be used.
int PlayInTerminal(const TerminalSettings& terminal, const ViewerSettings& viewer,
                   const SessionSettings& session, std::string& error);

}  // namespace host
