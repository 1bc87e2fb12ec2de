#include "host/terminal/terminal_size.h"

#include <sys/ioctl.h>

namespace host {

std::optional<TerminalSize> QueryTerminalSize(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return std::nullopt;
  return TerminalSize{ws.ws_col, ws.ws_row};
}

}  // namespace host
