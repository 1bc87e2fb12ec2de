#pragma once
// The terminal's size in cells, asked of the terminal itself.
#include <optional>

#include "host/terminal/terminal_renderer.h"

namespace host {

// Nothing unless `fd` is a terminal that knows its size.
std::optional<TerminalSize> QueryTerminalSize(int fd);

}  // namespace host
