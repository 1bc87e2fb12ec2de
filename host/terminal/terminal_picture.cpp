#include "host/terminal/terminal_picture.h"

#include "host/terminal/graphics_renderer.h"

namespace host {
namespace {

class BlockPicture final : public TerminalPicture {
 public:
  explicit BlockPicture(TerminalSize terminal) : renderer_(terminal) {}
  void Resize(TerminalSize terminal, CellPixels) override { renderer_.Resize(terminal); }
  void Render(const Frame& frame, std::string& out) override { renderer_.Render(frame, out); }
  void Leave(std::string&) override {}

 private:
  TerminalRenderer renderer_;
};

}  // namespace

std::unique_ptr<TerminalPicture> MakeTerminalPicture(TerminalGraphics kind, TerminalSize terminal,
                                                     CellPixels cell) {
  if (kind == TerminalGraphics::kBlocks) return std::make_unique<BlockPicture>(terminal);
  return std::make_unique<GraphicsRenderer>(kind, terminal, cell);
}

}  // namespace host
