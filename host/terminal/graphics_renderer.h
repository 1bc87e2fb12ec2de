#pragma once
// The picture as real pixels: scaled to the placement's size and sent whole, as a sixel or a
// kitty image, each time the refresh differs from the one last sent.
#include <cstdint>
#include <string>

#include "host/terminal/graphics_picture.h"
#include "host/terminal/kitty_encoder.h"
#include "host/terminal/sixel_encoder.h"
#include "host/terminal/terminal_picture.h"

namespace host {

// The id of the one kitty image the presentation keeps on the screen.
inline constexpr uint32_t kKittyImageId = 0x76696C;

class GraphicsRenderer final : public TerminalPicture {
 public:
  // `kind` is kSixel or kKitty.
  GraphicsRenderer(TerminalGraphics kind, TerminalSize terminal, CellPixels cell);

  void Resize(TerminalSize terminal, CellPixels cell) override;
  void Render(const Frame& frame, std::string& out) override;
  void Leave(std::string& out) override;

  const GraphicsPlacement& Placement() const { return placement_; }

 private:
  bool SameAsShown(const Frame& frame) const;

  TerminalGraphics kind_;
  GraphicsPlacement placement_;
  ScaledPicture picture_;
  SixelEncoder sixel_;
  KittyEncoder kitty_;
  bool cleared_ = false;
  bool shown_any_ = false;
  bool kitty_image_ = false;  // one has been sent and not deleted
  Frame shown_;               // what the terminal shows, as the refresh it came from
};

}  // namespace host
