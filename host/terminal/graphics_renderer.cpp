#include "host/terminal/graphics_renderer.h"

namespace host {

GraphicsRenderer::GraphicsRenderer(TerminalGraphics kind, TerminalSize terminal, CellPixels cell)
    : kind_(kind) {
  Resize(terminal, cell);
}

void GraphicsRenderer::Resize(TerminalSize terminal, CellPixels cell) {
  placement_ = FitGraphics(terminal, cell, kind_ == TerminalGraphics::kSixel);
  picture_.Resize(placement_.width, placement_.height);
  cleared_ = false;
}

bool GraphicsRenderer::SameAsShown(const Frame& frame) const {
  if (!shown_any_ || frame.mode != shown_.mode) return false;
  if (frame.mode != platform::kMode13h) return true;  // blank whatever the memory holds
  return frame.dac == shown_.dac && frame.pixels == shown_.pixels;
}

void GraphicsRenderer::Render(const Frame& frame, std::string& out) {
  if (!cleared_) {
    // The margins are black like the window's letterbox; erasing fills with the colour in force.
    out += "\x1b[0m\x1b[48;2;0;0;0m\x1b[2J";
    cleared_ = true;
    shown_any_ = false;
  }
  if (SameAsShown(frame)) return;
  shown_.mode = frame.mode;
  shown_.dac = frame.dac;
  shown_.pixels = frame.pixels;
  shown_any_ = true;

  picture_.Scale(frame);
  out +=
      "\x1b[" + std::to_string(placement_.row + 1) + ';' + std::to_string(placement_.col + 1) + 'H';
  if (kind_ == TerminalGraphics::kSixel) {
    sixel_.Encode(picture_.Indices().data(), picture_.Width(), picture_.Height(),
                  picture_.Palette(), out);
  } else {
    kitty_image_ = true;
    kitty_.Encode(picture_.Indices().data(), picture_.Width(), picture_.Height(),
                  picture_.Palette(), {kKittyImageId, placement_.x_offset, placement_.y_offset},
                  out);
  }
}

void GraphicsRenderer::Leave(std::string& out) {
  // A sixel image is part of the screen's contents and goes with the alternate screen; a kitty
  // image lives on until deleted.
  if (kitty_image_) out += KittyDelete(kKittyImageId);
}

}  // namespace host
