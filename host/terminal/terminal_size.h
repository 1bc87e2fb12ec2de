#pragma once
// The terminal's size in cells, asked of the terminal itself.
#include <optional>

namespace host {

struct TerminalSize {
  int cols = 0;
  int rows = 0;
  bool operator==(const TerminalSize&) const = default;
};

// Below this the picture is too small to tell one scene from another.
inline constexpr TerminalSize kMinimumTerminal{40, 15};

// Nothing unless `fd` is a terminal that knows its size.
std::optional<TerminalSize> QueryTerminalSize(int fd);

}  // namespace host
