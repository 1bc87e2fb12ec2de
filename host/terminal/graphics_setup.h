#pragma once
// Settles how the terminal is drawn on: asks the terminal what it can show and how large its
// cells are (as the request needs), and raises its sixel colour registers to 256 when it has
// fewer and allows that. The registers are not given back at the end: asking would read, and
// so lose, whatever the viewer typed meanwhile; more registers only help later images.
#include <chrono>
#include <optional>
#include <string>

#include "host/terminal/graphics_choice.h"

namespace host {

struct TerminalDrawing {
  TerminalGraphics kind = TerminalGraphics::kBlocks;
  CellPixels cell = kCommonCell;
  std::string typed;        // keys the viewer typed while the terminal was asked, in order
  bool unanswered = false;  // a question's answer had not come in time: it may come later
};

// How long a terminal has to answer. Local terminals answer within milliseconds; one that does
// not answer at all costs the presentation this much of a start.
inline constexpr std::chrono::milliseconds kTerminalAnswerTimeout{400};

// `out` is the terminal the picture goes to; the terminal is asked through /dev/tty.
TerminalDrawing SetUpTerminalDrawing(TerminalGraphicsChoice request, int out);

// Reads a late answer to an earlier question, for at most `timeout`, instead of leaving it for the
// shell. It asks nothing more: a question asked now would be answered as late, into the shell.
void DrainTerminalReplies(std::chrono::milliseconds timeout);

// One cell's pixels as the terminal's size in pixels divides, if it reports that.
std::optional<CellPixels> CellPixelsOfWindow(int fd);

}  // namespace host
