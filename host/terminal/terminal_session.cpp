#include "host/terminal/terminal_session.h"

#include <unistd.h>

#include <cerrno>

namespace host {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

TerminalSession::TerminalSession(int fd) : fd_(fd) {
  if (isatty(fd) && tcgetattr(fd, &saved_) == 0) {
    termios quiet = saved_;
    // Keys come one at a time for the viewer's controls, and a read never waits (Ctrl+C
    // empties the input between a poll that saw a key and the read); Ctrl+C still stops the
    // program.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    // TCSANOW, never TCSAFLUSH: what the viewer has typed must stay in the input.
    restore_modes_ = tcsetattr(fd, TCSANOW, &quiet) == 0;
  }
  WriteAll(fd_, kTerminalEnter);
}

TerminalSession::~TerminalSession() {
  WriteAll(fd_, kTerminalRestore);
  if (restore_modes_) tcsetattr(fd_, TCSANOW, &saved_);
}

}  // namespace host
