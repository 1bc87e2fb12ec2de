#pragma once
// What draws refreshes on the terminal: half blocks, or real pixels over sixel or the kitty
// graphics protocol. Each writes only when what it shows changes.
#include <memory>
#include <string>

#include "host/display/frame_exchange.h"
#include "host/terminal/graphics_picture.h"
#include "host/terminal/terminal_renderer.h"

namespace host {

enum class TerminalGraphics { kBlocks, kSixel, kKitty };
// What the viewer asks for: auto asks the terminal; else one of the ways by name.
enum class TerminalGraphicsChoice { kAuto, kKitty, kSixel, kBlocks };

class TerminalPicture {
 public:
  virtual ~TerminalPicture() = default;
  // A new terminal size: the next Render clears the screen and draws everything.
  virtual void Resize(TerminalSize terminal, CellPixels cell) = 0;
  // Appends to `out` the bytes that bring the terminal from the last picture to this one.
  virtual void Render(const Frame& frame, std::string& out) = 0;
  // Appends what takes the picture off the terminal before it is given back.
  virtual void Leave(std::string& out) = 0;
};

std::unique_ptr<TerminalPicture> MakeTerminalPicture(TerminalGraphics kind, TerminalSize terminal,
                                                     CellPixels cell);

}  // namespace host
