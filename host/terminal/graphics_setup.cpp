#include "host/terminal/graphics_setup.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "host/terminal/terminal_query.h"

namespace host {

std::optional<CellPixels> CellPixelsOfWindow(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return std::nullopt;
  const CellPixels cell{ws.ws_xpixel / ws.ws_col, ws.ws_ypixel / ws.ws_row};
  if (cell.width == 0 || cell.height == 0) return std::nullopt;  // pixels not told
  return cell;
}

namespace {

int OpenTerminal() {
  return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

void DrainTerminalReplies(std::chrono::milliseconds timeout) {
  const int tty = OpenTerminal();
  if (tty < 0) return;
  AwaitTerminalReplies(tty, timeout);
  close(tty);
}

TerminalDrawing SetUpTerminalDrawing(TerminalGraphicsChoice request, int out) {
  TerminalDrawing drawing;
  const bool multiplexer = InsideMultiplexer();
  TerminalReplies replies;
  if (ShouldAskTerminal(request, multiplexer)) {
    const int tty = OpenTerminal();
    if (tty >= 0) {
      // Each question's replies, with what the viewer typed meanwhile set aside.
      const auto ask = [&](std::string_view queries) {
        TerminalReplies got = AskTerminal(tty, queries, kTerminalAnswerTimeout);
        drawing.typed += got.typed;
        drawing.unanswered = drawing.unanswered || !got.answered;
        return got;
      };
      replies = ask(TerminalQueries());
      const bool may_use_sixel =
          request == TerminalGraphicsChoice::kSixel ||
          (request == TerminalGraphicsChoice::kAuto && replies.sixel && !replies.kitty_graphics);
      if (may_use_sixel) replies.colour_registers = ask(SixelRegistersQuery()).colour_registers;
      if (replies.colour_registers && *replies.colour_registers < kSixelRegistersWanted) {
        const TerminalReplies raised = ask(SixelRegistersRequest(kSixelRegistersWanted));
        if (raised.colour_registers) replies.colour_registers = raised.colour_registers;
      }
      close(tty);
    }
  }
  drawing.kind = ChooseGraphics(request, multiplexer, replies);
  drawing.cell = ChooseCellPixels(CellPixelsOfWindow(out), replies);
  return drawing;
}

}  // namespace host
