#pragma once
// How long a recording will run, known before it starts. The presentation's last scene ends when
// the song first stands past kLastRowBeforeEnd of kLastPosition (scenes/scenes.h); a song that
// starts over before then would let it run for ever, so a recording ends there; a range of
// positions or a time limit may end it sooner. Found by playing the song's ticks through without
// the machine, which takes a small fraction of the time the recording takes.
#include <functional>
#include <optional>
#include <vector>

#include "host/record/recorder.h"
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

struct ExpectedRecording {
  platform::Ticks run;      // how long the run takes, from the song's start
  platform::Ticks written;  // how much of it is recorded
};

// What a recording of `range`, limited to `limit` of recorded time, will take; nothing when the
// walk did not find where it ends.
std::optional<ExpectedRecording> ExpectRecording(const SongPass& pass, const PositionRange& range,
                                                 std::optional<platform::Ticks> limit);

}  // namespace host
