#pragma once
// The terminal as the presentation borrows it: the alternate screen, no cursor, no echo (so keys
// typed meanwhile do not scribble over the picture), keys one at a time for the viewer's
// controls.
// Everything is put back when the session ends, however the scope is left.
#include <termios.h>

#include <string_view>

namespace host {

// What the session writes on entering and on leaving.
inline constexpr std::string_view kTerminalEnter = "\x1b[?1049h\x1b[?25l";
inline constexpr std::string_view kTerminalRestore = "\x1b[0m\x1b[?25h\x1b[?1049l";

class TerminalSession {
 public:
  explicit TerminalSession(int fd);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Gives the terminal back as it was, for the shell while the program is stopped (Ctrl+Z).
  void Leave();
  // Takes it again after `fg`: the shell has set its own modes meanwhile.
  void Retake();

 private:
  void Quieten();

  int fd_;
  bool restore_modes_ = false;
  termios saved_{};
};

// Writes all of `bytes` to `fd` (one write() unless the kernel takes less); false on failure.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace host
