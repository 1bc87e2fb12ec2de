#pragma once
// Asking the terminal what it can show: the kitty graphics query, the cell size in pixels, the
// number of sixel colour registers, and last the primary device attributes (attribute 4: sixel),
// which every terminal answers, so their reply ends the wait.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "host/terminal/graphics_picture.h"

namespace host {

struct TerminalReplies {
  bool answered = false;  // the device attributes came back, so every other reply is in
  bool kitty_graphics = false;
  bool sixel = false;
  std::optional<CellPixels> cell;
  std::optional<int> colour_registers;
};

// The kitty query's image id, which its reply names.
inline constexpr int kKittyQueryId = 31;
// The queries, in the order they are sent.
std::string TerminalQueries();
// What asks for `count` sixel colour registers (xterm's XTSMGRAPHICS), followed by the device
// attributes query; the reply says how many there are now.
std::string SixelRegistersRequest(int count);

// The replies found in what the terminal sent; other bytes (keys typed meanwhile) are ignored.
TerminalReplies ParseTerminalReplies(std::string_view bytes);

// Sends `queries` to the terminal open on `tty` and reads its replies until the device
// attributes arrive or `timeout` passes. The terminal's modes are put back as they were.
TerminalReplies AskTerminal(int tty, std::string_view queries, std::chrono::milliseconds timeout);

}  // namespace host
