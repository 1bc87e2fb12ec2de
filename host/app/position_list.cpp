/*
 * Builds the table of song positions and prints it with the time each one starts. The descriptions
 * are fixed and expanded once from stretches of positions; the times come from the caller on every
 * print.
 */
#include "host/app/position_list.h"

#include <cstdio>
#include <ostream>

#include "scenes/scenes.h"

namespace host {

const std::vector<PositionEntry>& PositionEntries() {
  // Filled on the first call and kept until the program ends, so the returned reference stays
  // valid. The entries point to string literals, which live as long.
  static const std::vector<PositionEntry> entries = [] {
    // A row per stretch of positions that shows the same thing; the scene boundaries are where
    // the scenes end (scenes.h).
    struct Stretch {
      // The last position of the stretch, itself included; the first follows from the row before.
      int last;
      const char* scene;
      const char* happens;
    };
    const Stretch stretches[] = {
        {kCreditsEndPosition - 1, "CreditsScene", "the credits lit line by line on the hits"},
        {kPlasma1EndPosition - 1, "PlasmaScene1", "first plasma, a drifting lattice of dots"},
        {kInterludeWordPosition - 1, "InterludeScene", "a text over the frozen plasma"},
        {kInterludeSlidePosition - 1, "InterludeScene", "the outline word"},
        {kInterludeEndPosition - 1, "InterludeScene", "the word slides; a flash on every row"},
        {kFlagEndPosition - 1, "FlagScene", "a melt; a flag waves, two figures walk"},
        {kFlagEndPosition, "FadeToWhite", "a fade to white; the warped plasma"},
        {kPlasma2EndPosition - 1, "PlasmaScene2", "the warped plasma"},
        {kPlasma3EndPosition - 1, "PlasmaScene3", "the shimmering plasma"},
        {kPatternEndPosition - 1, "PatternScene", "the black-and-white product pattern"},
        {kPatternEndPosition, "PatternScene", "the pattern melts; the strobe begins"},
        {kLastPosition - 1, "PatternScene", "the strobe on the song's odd rows"},
        {kLastPosition, "PatternScene", "the closing words, to the end (row 61)"},
    };
    std::vector<PositionEntry> list;
    int position = 0;
    // `position` is not reset between rows, so they must be in rising order. If the first row
    // ended at 3 and the next at 5, they would give 0 to 3 and 4 to 5.
    for (const Stretch& s : stretches)
      for (; position <= s.last; ++position) list.push_back({position, s.scene, s.happens});
    return list;
  }();
  return entries;
}

void PrintPositions(std::ostream& out, const std::vector<std::optional<platform::Ticks>>& starts) {
  out << "pos  start  scene           what happens\n";
  for (const PositionEntry& e : PositionEntries()) {
    // The list of starts may be shorter than the table; positions past its end show a dash.
    const auto start = static_cast<size_t>(e.position) < starts.size()
                           ? starts[static_cast<size_t>(e.position)]
                           : std::nullopt;
    char time[32] = "    -";
    if (start) {
      // Fractions of a second are dropped: 125.9 seconds prints as " 2:05".
      const auto seconds = static_cast<long long>(platform::ToSeconds(*start));
      std::snprintf(time, sizeof time, "%2lld:%02lld", seconds / 60, seconds % 60);
    }
    char line[96];
    // The widths match the header line. The description goes to the stream directly, so its length
    // is not bound by the buffer.
    std::snprintf(line, sizeof line, "%3d  %5s  %-14s  ", e.position, time, e.scene);
    out << line << e.happens << '\n';
  }
}

}  // namespace host
