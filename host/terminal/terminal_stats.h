#pragma once
// What the terminal output did, told on standard error after the restore when VILKUSET_STATS=1:
// the way of drawing, the cells, where the picture went, and the pictures and bytes written.
#include <chrono>
#include <cstdint>
#include <ostream>

#include "host/terminal/graphics_picture.h"
#include "host/terminal/terminal_picture.h"

namespace host {

class TerminalStats {
 public:
  explicit TerminalStats(bool enabled);
  void Started(TerminalGraphics kind, TerminalSize terminal, CellPixels cell);
  void Wrote(size_t bytes);
  // The line, if asked for.
  void Report(std::ostream& out) const;

 private:
  bool enabled_ = false;
  TerminalGraphics kind_ = TerminalGraphics::kBlocks;
  TerminalSize terminal_;
  CellPixels cell_;
  std::chrono::steady_clock::time_point start_;
  int64_t pictures_ = 0, bytes_ = 0;
};

}  // namespace host
