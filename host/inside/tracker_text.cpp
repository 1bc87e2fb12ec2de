#include "host/inside/tracker_text.h"

#include <algorithm>
#include <cstdio>

namespace host {
namespace {

void MoveTo(int row, int col, std::string& out) {
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

std::string Padded(std::string text) {
  text.resize(static_cast<size_t>(kTrackerTextWidth), ' ');
  return text;
}

}  // namespace

std::string TrackerText(const TrackerRows& rows, int left, int top, int height) {
  std::string out;
  if (height < 2) return out;
  char header[64];
  if (rows.pattern < 0) {
    std::snprintf(header, sizeof header, "Position %02d  Pattern --  Row %02d", rows.position,
                  rows.row);
  } else {
    std::snprintf(header, sizeof header, "Position %02d  Pattern %02d  Row %02d", rows.position,
                  rows.pattern, rows.row);
  }
  MoveTo(top, left, out);
  out += "\x1b[0;1m" + Padded(header) + "\x1b[0m";
  const int lines = static_cast<int>(rows.lines.size());
  const int shown = std::min(height - 1, lines);
  const int first = kRowsAround - shown / 2 + (shown % 2 == 0 ? 1 : 0);
  for (int i = 0; i < shown; ++i) {
    const int index = first + i;
    const TrackerLine& line = rows.lines[static_cast<size_t>(index)];
    MoveTo(top + 1 + i, left, out);
    if (index == kRowsAround) out += "\x1b[7m";
    out += Padded(LineText(rows, line)) + "\x1b[0m";
  }
  return out;
}

}  // namespace host
