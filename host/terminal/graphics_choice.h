#pragma once
// Which way of drawing the terminal gets, from what was asked for and what the terminal said.
#include <optional>

#include "host/terminal/terminal_picture.h"
#include "host/terminal/terminal_query.h"

namespace host {

// Sixel is taken for the picture only with a register for each of the 256 colours.
inline constexpr int kSixelRegistersWanted = 256;

// tmux and screen pass neither protocol through by default: there `auto` keeps half blocks
// and asks nothing. Reads TMUX, STY and TERM.
bool InsideMultiplexer();

// Whether the terminal needs asking at all: for `auto` outside a multiplexer, and for graphics
// asked for by name (for the cell size).
bool ShouldAskTerminal(TerminalGraphicsChoice request, bool multiplexer);

// `replies` is what the terminal said (nothing when it was not asked). Kitty comes first where
// a terminal speaks both: it sends a compressed picture.
TerminalGraphics ChooseGraphics(TerminalGraphicsChoice request, bool multiplexer,
                                const TerminalReplies& replies);

// One cell's pixels: as the terminal's size in pixels divides (TIOCGWINSZ), else as it said,
// else a common size.
CellPixels ChooseCellPixels(std::optional<CellPixels> from_window_size,
                            const TerminalReplies& replies);

}  // namespace host
