#include "host/inside/tracker_rows.h"

#include <algorithm>
#include <cstdio>

namespace host {
namespace {

constexpr const char* kSemitones[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                        "F#", "G-", "G#", "A-", "A#", "B-"};
// The player numbers ProTracker's C-1 (period 856) as its note 49: 1 + 12 * 4.
constexpr int kProTrackerOctaveOffset = 3;

char HexDigit(int value) {
  return "0123456789ABCDEF"[value & 15];
}

}  // namespace

std::string NoteText(uint8_t note) {
  if (note == 0 || note > 127) return "---";
  const int octave = (note - 1) / 12 - kProTrackerOctaveOffset;
  if (octave < 0 || octave > 9) return "???";
  return std::string(kSemitones[(note - 1) % 12]) + static_cast<char>('0' + octave);
}

std::string CellText(const music::SheetCell& cell) {
  std::string text = NoteText(cell.note);
  text += ' ';
  text += HexDigit(cell.sample >> 4);
  text += HexDigit(cell.sample);
  text += ' ';
  text += cell.effect < 16 ? HexDigit(cell.effect) : '?';
  text += HexDigit(cell.param >> 4);
  text += HexDigit(cell.param);
  return text;
}

TrackerRows TrackerAt(const music::SongSheet& sheet, int position, int row) {
  TrackerRows rows;
  rows.position = position;
  rows.pattern = sheet.PatternAt(position);
  rows.row = row;
  rows.channels = std::min(sheet.channels, kShownChannels);
  const int pattern_rows =
      rows.pattern < 0 ? 0 : sheet.patterns[static_cast<size_t>(rows.pattern)].rows;
  for (int i = 0; i < static_cast<int>(rows.lines.size()); ++i) {
    TrackerLine& line = rows.lines[static_cast<size_t>(i)];
    line.row = row - kRowsAround + i;
    line.in_pattern = line.row >= 0 && line.row < pattern_rows;
    if (!line.in_pattern) continue;
    for (int c = 0; c < rows.channels; ++c)
      line.cells[static_cast<size_t>(c)] = sheet.At(rows.pattern, line.row, c);
  }
  return rows;
}

std::string LineText(const TrackerRows& rows, const TrackerLine& line) {
  if (!line.in_pattern) return {};
  char number[4];
  std::snprintf(number, sizeof number, "%02d", line.row % 100);
  std::string text = number;
  for (int c = 0; c < rows.channels; ++c) {
    text += c == 0 ? ' ' : '|';
    text += CellText(line.cells[static_cast<size_t>(c)]);
  }
  return text;
}

}  // namespace host
