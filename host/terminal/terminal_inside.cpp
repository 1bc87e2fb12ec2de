#include "host/terminal/terminal_inside.h"

#include "host/inside/tracker_rows.h"
#include "host/inside/tracker_text.h"

namespace host {
namespace {

constexpr int kGap = 2;  // columns between the picture and the rows

}  // namespace

void TerminalInside::Toggle() {
  on_ = !on_;
  if (on_ && !song_) song_ = ReadSongInside(kit_);
  written_.clear();
}

bool TerminalInside::Shown(TerminalSize terminal) const {
  return on_ && terminal.cols - kTrackerTextWidth - kGap >= kMinimumTerminal.cols &&
         terminal.rows >= kMinimumTerminal.rows;
}

TerminalSize TerminalInside::PictureSize(TerminalSize terminal) const {
  if (!Shown(terminal)) return terminal;
  return {terminal.cols - kTrackerTextWidth - kGap, terminal.rows};
}

void TerminalInside::Append(const Frame& frame, TerminalSize terminal, bool redraw,
                            std::string& out) {
  if (!Shown(terminal)) return;
  const TrackerRows rows = TrackerAt(song_->sheet, frame.tags.position, frame.tags.row);
  const int height = std::min(terminal.rows, static_cast<int>(rows.lines.size()) + 1);
  const std::string text = TrackerText(rows, terminal.cols - kTrackerTextWidth + 1,
                                       (terminal.rows - height) / 2 + 1, height);
  if (!redraw && text == written_) return;
  out += text;
  written_ = text;
}

}  // namespace host
