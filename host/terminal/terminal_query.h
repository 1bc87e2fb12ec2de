#pragma once
// Asking the terminal what it can show: the kitty graphics query, the cell size in pixels, and
// last the primary device attributes (attribute 4: sixel), which every terminal answers, so their
// reply ends the wait; then, of a sixel terminal, its number of colour registers.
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
  std::string typed;  // what was not a reply: keys the viewer typed meanwhile, in order
};

// The kitty query's image id, which its reply names.
inline constexpr int kKittyQueryId = 31;
// The first queries, in the order they are sent.
std::string TerminalQueries();
// How many sixel colour registers there are (xterm's XTSMGRAPHICS), and what asks for `count`
// of them, whose reply says how many there are now; each followed by the device attributes
// query. Only for a terminal that has sixel: others may complain of the unknown sequence.
std::string SixelRegistersQuery();
std::string SixelRegistersRequest(int count);

// The replies found in what the terminal sent; other bytes (keys typed meanwhile) are kept in
// `typed`.
TerminalReplies ParseTerminalReplies(std::string_view bytes);

// Sends `queries` to the terminal open on `tty` and reads its replies until the device
// attributes arrive or `timeout` passes. The terminal's modes are put back as they were.
TerminalReplies AskTerminal(int tty, std::string_view queries, std::chrono::milliseconds timeout);
// Asks nothing: reads the replies to questions asked earlier until the device attributes' one
// arrives or `timeout` passes.
TerminalReplies AwaitTerminalReplies(int tty, std::chrono::milliseconds timeout);

}  // namespace host
