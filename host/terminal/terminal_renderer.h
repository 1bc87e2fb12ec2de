#pragma once
// Turns refreshes into terminal text: 24-bit colour escapes and the upper half block, two pixels
// per cell, the picture at 4:3 centred in the terminal. It remembers what the terminal shows and
// writes only the cells that change.
#include <cstdint>
#include <string>
#include <vector>

#include "host/display/frame_exchange.h"
#include "host/terminal/terminal_size.h"

namespace host {

// Where the picture goes, in cells (0-based). A cell is taken to be twice as tall as wide, so a
// half block is a square pixel.
struct PictureArea {
  int left = 0;
  int top = 0;
  int cols = 0;
  int rows = 0;
  bool operator==(const PictureArea&) const = default;
};
// At most 2880 x 1080 cells (the largest graphics picture's pixels), centred beyond that.
PictureArea FitPicture(TerminalSize terminal);

class TerminalRenderer {
 public:
  explicit TerminalRenderer(TerminalSize terminal) { Resize(terminal); }

  // A new terminal size: the next Render clears the screen and draws every cell.
  void Resize(TerminalSize terminal);
  const PictureArea& Area() const { return area_; }

  // Appends to `out` the bytes that bring the terminal from the last picture to this one.
  void Render(const Frame& frame, std::string& out);

 private:
  using Rgb = uint32_t;  // 0xRRGGBB
  static constexpr Rgb kUnknown = 0xFF000000u;

  // Spans of source pixels each picture pixel averages: [begin[i], begin[i + 1]).
  struct Spans {
    std::vector<int> begin;
  };
  void Sample(const Frame& frame);
  void EmitColours(Rgb fg, Rgb bg, bool need_fg, std::string& out);

  TerminalSize terminal_;
  PictureArea area_;
  Spans xs_, ys_;
  std::vector<Rgb> pixels_;      // the sampled picture: area cols x 2 * rows
  std::vector<uint64_t> shown_;  // per cell: top << 32 | bottom as last written
  bool cleared_ = false;
  Rgb fg_ = kUnknown, bg_ = kUnknown;  // the terminal's colours now
};

}  // namespace host
