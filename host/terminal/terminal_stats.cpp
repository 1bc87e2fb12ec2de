#include "host/terminal/terminal_stats.h"

#include <cstdlib>
#include <string>

namespace host {

TerminalStats::TerminalStats(bool enabled) : enabled_(enabled) {}

void TerminalStats::Started(TerminalGraphics kind, TerminalSize terminal, CellPixels cell) {
  kind_ = kind;
  terminal_ = terminal;
  cell_ = cell;
  start_ = std::chrono::steady_clock::now();
}

void TerminalStats::Wrote(size_t bytes) {
  ++pictures_;
  bytes_ += static_cast<int64_t>(bytes);
}

void TerminalStats::Report(std::ostream& out) const {
  if (!enabled_) return;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  out << "terminal: ";
  if (kind_ == TerminalGraphics::kBlocks) {
    const PictureArea a = FitPicture(terminal_);
    out << "blocks, " << terminal_.cols << "x" << terminal_.rows << " cells, picture " << a.cols
        << "x" << a.rows << " cells at " << a.left << "," << a.top;
  } else {
    // Where the picture is in pixels from the top left corner of the cells.
    const GraphicsPlacement p = FitGraphics(terminal_, cell_, kind_ == TerminalGraphics::kSixel);
    out << (kind_ == TerminalGraphics::kSixel ? "sixel" : "kitty") << ", " << terminal_.cols << "x"
        << terminal_.rows << " cells of " << cell_.width << "x" << cell_.height
        << " pixels, picture " << p.width << "x" << p.height << " at "
        << p.col * cell_.width + p.x_offset << "," << p.row * cell_.height + p.y_offset;
  }
  out << "; " << pictures_ << " pictures, " << bytes_ << " bytes in " << seconds << " s ("
      << static_cast<int64_t>(seconds > 0 ? static_cast<double>(bytes_) / seconds : 0)
      << " bytes a second)\n";
}

}  // namespace host
