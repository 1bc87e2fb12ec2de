#include "host/app/play.h"

#include <unistd.h>

#include <iostream>

#include "host/app/session_settings.h"
#include "host/runner/program_runner.h"
#include "host/runner/stop_signals_held.h"
#include "host/window/window_video.h"

namespace host {
namespace {

// The window's session made at the display's rate and played in a window; -1 when none opens.
int PlayWindow(const PlayChoice& choice, const SessionSettings& shared,
               const ViewerSettings& viewer, std::string& error) {
  const WindowVideo video;
  if (!video.ok()) {
    error = video.error();
    return -1;
  }
  ProgramRunner runner(ForWindow(shared, choice.vga_rate, video.DesktopHz()));
  if (choice.made) choice.made(runner);
  return PlayInWindow(runner, choice.window, viewer, error);
}

}  // namespace

int Play(const PlayChoice& choice, const SessionSettings& shared, const ViewerSettings& viewer) {
  // Before SDL or the program starts a thread: the runner takes the stop signals.
  const StopSignalsHeld held;
  std::string window_error, terminal_error;
  if (choice.display != DisplayChoice::kTerminal) {
    const int code = PlayWindow(choice, shared, viewer, window_error);
    if (code >= 0) return code;
    if (choice.display == DisplayChoice::kWindow || !isatty(STDOUT_FILENO)) {
      std::cerr << "vilkuset: cannot open a window (" << window_error
                << "); use --record FILE to render the presentation to a file instead\n";
      return 1;
    }
  }
  ProgramRunner runner(shared);
  if (choice.made) choice.made(runner);
  const int code = PlayInTerminal(runner, choice.terminal, viewer, terminal_error);
  if (code >= 0) return code;
  std::cerr << "vilkuset: cannot play in this terminal (" << terminal_error
            << "); use --record FILE to render the presentation to a file instead\n";
  return 1;
}

}  // namespace host
