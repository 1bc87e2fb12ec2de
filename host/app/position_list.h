#pragma once
// --list-positions: the song's positions as a viewer can seek to them (--start, the arrow keys),
// with when each starts, the scene that runs there and what happens on screen.
#include <iosfwd>
#include <optional>
#include <vector>

#include "platform/clock.h"

namespace host {

struct PositionEntry {
  int position = 0;
  const char* scene = "";  // the driver's step, as timeline.csv names it
  const char* happens = "";
};

// Positions 0 to the last, each with its scene and what it shows with the presentation's song.
const std::vector<PositionEntry>& PositionEntries();

// The table; `starts[p]` is when position p first starts, unset when the song does not reach it
// (and for every position when the song could not be read).
void PrintPositions(std::ostream& out, const std::vector<std::optional<platform::Ticks>>& starts);

}  // namespace host
