#pragma once
// Settles how the terminal is drawn on: asks the terminal what it can show and how large its
// cells are (as the request needs), and raises its sixel colour registers to 256 when it allows
// that.
#include <chrono>
#include <optional>
#include <string>

#include "host/terminal/graphics_choice.h"

namespace host {

struct TerminalDrawing {
  TerminalGraphics kind = TerminalGraphics::kBlocks;
  CellPixels cell = kCommonCell;
  int registers_before = 0;  // the sixel colour registers it had, if this raised them
};

// How long a terminal has to answer. Local terminals answer within milliseconds; one that does
// not answer at all costs the presentation this much of a start.
inline constexpr std::chrono::milliseconds kTerminalAnswerTimeout{400};

// `out` is the terminal the picture goes to; the terminal is asked through /dev/tty.
TerminalDrawing SetUpTerminalDrawing(TerminalGraphicsChoice request, int out);

// Gives the terminal back its sixel colour registers, if they were raised, and swallows its
// reply (which would otherwise land in the shell's input).
void FinishTerminalDrawing(const TerminalDrawing& drawing);

// One cell's pixels as the terminal's size in pixels divides, if it reports that.
std::optional<CellPixels> CellPixelsOfWindow(int fd);

}  // namespace host
