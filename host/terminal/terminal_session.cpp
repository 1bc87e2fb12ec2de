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
  if (isatty(fd) && tcgetattr(fd, &saved_) == 0) Quieten();
  WriteAll(fd_, kTerminalEnter);
}

void TerminalSession::Quieten() {
  {
    termios quiet = saved_;
    // Keys come one at a time for the viewer's controls, and a read never waits (Ctrl+C
    // empties the input between a poll that saw a key and the read); Ctrl+C still stops the
    // program.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    // TCSANOW, never TCSAFLUSH: what the viewer has typed must stay in the input.
    restore_modes_ = tcsetattr(fd_, TCSANOW, &quiet) == 0;
  }
}

TerminalSession::~TerminalSession() {
  Leave();
}

void TerminalSession::Leave() {
  WriteAll(fd_, kTerminalRestore);
  if (restore_modes_) tcsetattr(fd_, TCSANOW, &saved_);
}

void TerminalSession::Retake() {
  // The shell's modes now may differ from the ones saved (a `stty` while stopped): they are
  // the ones to give back at the end.
  if (isatty(fd_) && tcgetattr(fd_, &saved_) == 0) Quieten();
  WriteAll(fd_, kTerminalEnter);
}

}  // namespace host
