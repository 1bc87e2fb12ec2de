#pragma once
// The song as its patterns hold it: what a tracker shows. Copied out of the player's own module
// data once loaded, so that a view of it needs no player and no thread of its own.
#include <array>
#include <cstdint>
#include <vector>

namespace music {

// One cell of a pattern as the player holds it.
struct SheetCell {
  uint8_t note = 0;    // the player's note number: 0 none, else 1 + 12 * octave + semitone
  uint8_t sample = 0;  // 1..31, 0 none
  uint8_t effect = 0;  // ProTracker's effect number 0..15
  uint8_t param = 0;
  bool operator==(const SheetCell&) const = default;
};

struct SongSheet {
  int channels = 0;
  std::vector<uint8_t> orders;  // the pattern played at each position
  struct Pattern {
    int rows = 0;
    std::vector<SheetCell> cells;  // row by row, `channels` cells a row
  };
  std::vector<Pattern> patterns;

  // The pattern at `position`, or -1 past the order list or for a pattern the song lacks.
  int PatternAt(int position) const {
    if (position < 0 || position >= static_cast<int>(orders.size())) return -1;
    const int pattern = orders[static_cast<size_t>(position)];
    return pattern < static_cast<int>(patterns.size()) ? pattern : -1;
  }
  // The cell, or an empty one outside the pattern.
  SheetCell At(int pattern, int row, int channel) const {
    if (pattern < 0 || pattern >= static_cast<int>(patterns.size())) return {};
    const Pattern& p = patterns[static_cast<size_t>(pattern)];
    if (row < 0 || row >= p.rows || channel < 0 || channel >= channels) return {};
    return p.cells[static_cast<size_t>(row * channels + channel)];
  }
};

// How loud each of the first four channels plays, 0..64.
using ChannelLevels = std::array<uint8_t, 4>;

}  // namespace music
