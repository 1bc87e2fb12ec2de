#pragma once
// The song's first pass, known before the run starts: where each position starts, where the
// presentation ends and whether the song starts over first. The presentation's last scene ends
// when the song first stands past kLastRowBeforeEnd of kLastPosition (scenes/scenes.h). Found by
// playing the song's ticks through without the machine, which takes a small fraction of the
// time a run takes; every output uses it (the status line's length, the positions' list, how
// long a recording will run).
#include <functional>
#include <optional>
#include <vector>

#include "host/viewer/status_line.h"
#include "music/kit_options.h"
#include "platform/clock.h"

namespace host {

// The song's first pass, in time from its start.
struct SongPass {
  struct Entry {
    platform::Ticks time;
    int position;
  };
  std::vector<Entry> entries;  // the first tick and each change of position after it
  std::optional<platform::Ticks>
      presentation_end;  // past the last row before the end, if it gets there
  std::optional<platform::Ticks> started_over;  // when the second pass begins, if it does
};

// The first pass of the song the kit is set up to play, followed for at most an hour; nothing
// when the song cannot be read (the run itself will say why) or `stop` has said true (it is
// asked every few hundred ticks).
std::optional<SongPass> WalkFirstPass(const music::KitOptions& kit,
                                      const std::function<bool()>& stop = {});

// How long the presentation runs with the song the kit is set up to play: to its end, or, when
// the song starts over first, for ever after its first pass; nothing when that is not known (the
// song cannot be read). The viewer's status line says it as the total time, in every output.
std::optional<ShowLength> PresentationLength(const music::KitOptions& kit);

}  // namespace host
