#include "host/terminal/graphics_choice.h"

#include <cstdlib>
#include <string_view>

namespace host {

bool InsideMultiplexer() {
  const char* tmux = std::getenv("TMUX");
  const char* sty = std::getenv("STY");
  const char* term = std::getenv("TERM");
  const std::string_view t = term != nullptr ? term : "";
  return (tmux != nullptr && *tmux != '\0') || (sty != nullptr && *sty != '\0') ||
         t.starts_with("screen") || t.starts_with("tmux");
}

bool ShouldAskTerminal(TerminalGraphicsChoice request, bool multiplexer) {
  if (request == TerminalGraphicsChoice::kAuto) return !multiplexer;
  return request != TerminalGraphicsChoice::kBlocks;
}

TerminalGraphics ChooseGraphics(TerminalGraphicsChoice request, bool multiplexer,
                                const TerminalReplies& replies) {
  switch (request) {
    case TerminalGraphicsChoice::kKitty:
      return TerminalGraphics::kKitty;
    case TerminalGraphicsChoice::kSixel:
      return TerminalGraphics::kSixel;
    case TerminalGraphicsChoice::kBlocks:
      return TerminalGraphics::kBlocks;
    case TerminalGraphicsChoice::kAuto:
      break;
  }
  if (multiplexer) return TerminalGraphics::kBlocks;
  if (replies.kitty_graphics) return TerminalGraphics::kKitty;
  // A terminal that does not say how many registers it has is taken to have enough.
  if (replies.sixel &&
      replies.colour_registers.value_or(kSixelRegistersWanted) >= kSixelRegistersWanted)
    return TerminalGraphics::kSixel;
  return TerminalGraphics::kBlocks;
}

CellPixels ChooseCellPixels(std::optional<CellPixels> from_window_size,
                            const TerminalReplies& replies) {
  if (from_window_size && from_window_size->width > 0 && from_window_size->height > 0)
    return *from_window_size;
  if (replies.cell) return *replies.cell;
  return kCommonCell;
}

}  // namespace host
