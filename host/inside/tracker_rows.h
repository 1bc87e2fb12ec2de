#pragma once
// The song as a tracker shows it: the pattern playing, the row playing in the middle and rows
// around it, each cell written `C-2 01 C40` (note, sample, effect), `--- 00 000` when empty.
#include <array>
#include <string>
#include <vector>

#include "music/song_sheet.h"

namespace host {

inline constexpr int kRowsAround = 8;  // shown before and after the row playing
inline constexpr int kShownChannels = 4;

// A cell as a tracker writes it, ten characters.
std::string CellText(const music::SheetCell& cell);
// The note alone: "C-2", "F#1", "---"; ProTracker's octaves (its period 428 is C-2).
std::string NoteText(uint8_t note);

struct TrackerLine {
  int row = 0;              // its row in the pattern
  bool in_pattern = false;  // false: before the first row or past the last, shown blank
  std::array<music::SheetCell, kShownChannels> cells{};
};

struct TrackerRows {
  int position = 0;
  int pattern = -1;  // -1: none at this position
  int row = 0;
  int channels = 0;                                      // shown, at most kShownChannels
  std::array<TrackerLine, 2 * kRowsAround + 1> lines{};  // the row playing is the middle one
};

// The rows around `row` of the pattern at `position`.
TrackerRows TrackerAt(const music::SongSheet& sheet, int position, int row);

// One line of text a row: "12 C-2 01 C40|--- 00 000|..." (blank for a row outside the
// pattern), for the terminal.
std::string LineText(const TrackerRows& rows, const TrackerLine& line);

}  // namespace host
