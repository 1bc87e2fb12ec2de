#pragma once
// The inside view in a terminal: the tracker rows as text beside the picture, where the terminal
// is wide enough for both; else the picture alone. Switched on and off by the viewer's key.
#include <memory>
#include <string>

#include "host/display/frame_exchange.h"
#include "host/inside/song_inside.h"
#include "host/terminal/terminal_size.h"

namespace host {

class TerminalInside {
 public:
  explicit TerminalInside(music::KitOptions kit) : kit_(std::move(kit)) {}

  void Toggle();
  // The cells the picture has, out of `terminal`'s: all of them unless the rows are shown.
  TerminalSize PictureSize(TerminalSize terminal) const;
  // Appends the rows of `frame`'s song position and row at the terminal's right, when they are
  // shown and differ from those written last (or `redraw`: the screen was cleared).
  void Append(const Frame& frame, TerminalSize terminal, bool redraw, std::string& out);

 private:
  bool Shown(TerminalSize terminal) const;

  music::KitOptions kit_;
  std::shared_ptr<const SongInside> song_;
  bool on_ = false;
  std::string written_;
};

}  // namespace host
