/*
 * Pairs every song position with the scene the driver runs there and a few words on what is seen,
 * and prints them as a table with start times. PositionEntries spreads stretches of positions into
 * one entry each on its first call; PrintPositions walks those entries and looks each one up in
 * the caller's start times.
 */
#include "host/app/position_list.h"

#include <cstdio>
#include <ostream>
#include <string>

#include "core/driver.h"
#include "host/viewer/status_line.h"
#include "scenes/scenes.h"

namespace host {

const std::vector<PositionEntry>& PositionEntries() {
  static const std::vector<PositionEntry> entries = [] {
    // A row per stretch of positions that shows the same thing; the scene running there is the
    // driver's, from its sequence.
    struct Stretch {
      int last;
      const char* happens;
    };
    // Static because the entries keep its c_str(): a local string would be gone once the lambda
    // returns.
    static const std::string closing =
        "the closing words, to the end (row " + std::to_string(kLastRowBeforeEnd + 1) + ")";
    // Rows must ascend, since `position` never goes back and each stretch begins right after the
    // one before it. The rows kFlagEndPosition - 1 and kFlagEndPosition thus give the second text
    // to exactly one position.
    const Stretch stretches[] = {
        {kCreditsEndPosition - 1, "the credits lit line by line on the hits"},
        {kPlasma1EndPosition - 1, "first plasma, a drifting lattice of dots"},
        {kInterludeWordPosition - 1, "a text over the frozen plasma"},
        {kInterludeSlidePosition - 1, "the outline word"},
        {kInterludeEndPosition - 1, "the word slides; a flash on every row"},
        {kFlagEndPosition - 1, "a melt; a flag waves, two figures walk"},
        {kFlagEndPosition, "a fade to white; the warped plasma"},
        {kPlasma2EndPosition - 1, "the warped plasma"},
        {kPlasma3EndPosition - 1, "the shimmering plasma"},
        {kPatternEndPosition - 1, "the black-and-white product pattern"},
        {kPatternEndPosition, "the pattern melts; the strobe begins"},
        {kLastPosition - 1, "the strobe on the song's odd rows"},
        {kLastPosition, closing.c_str()},
    };
    std::vector<PositionEntry> list;
    int position = 0;
    for (const Stretch& s : stretches)
      for (; position <= s.last; ++position)
        list.push_back({position, StepAtPosition(position), s.happens});
    return list;
  }();
  return entries;
}

void PrintPositions(std::ostream& out, const std::vector<std::optional<platform::Ticks>>& starts) {
  out << "pos  start  scene           what happens\n";
  for (const PositionEntry& e : PositionEntries()) {
    // The size is tested before the lookup, so a list shorter than the table, even an empty one,
    // gives "-" for the positions it lacks.
    const auto start = static_cast<size_t>(e.position) < starts.size()
                           ? starts[static_cast<size_t>(e.position)]
                           : std::nullopt;
    const std::string time = start ? MinutesSeconds(*start) : "-";
    // The column widths add up to 28, where "what happens" begins in the heading. The description
    // is written separately, so the buffer does not limit its length.
    char line[96];
    std::snprintf(line, sizeof line, "%3d  %5s  %-14s  ", e.position, time.c_str(), e.scene);
    out << line << e.happens << '\n';
  }
}

}  // namespace host
