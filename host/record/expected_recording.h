#pragma once
// How long a recording will run, known before it starts: a song that starts over before the
// presentation's end would let it run for ever, so a recording ends there; a range of positions
// or a time limit may end it sooner.
#include <optional>

#include "host/record/recorder.h"
#include "host/session/song_pass.h"
#include "platform/clock.h"

namespace host {

struct ExpectedRecording {
  platform::Ticks run;      // how long the run takes, from the song's start
  platform::Ticks written;  // how much of it is recorded
};

// What a recording of `range`, limited to `limit` of recorded time, will take; nothing when the
// walk did not find where it ends.
std::optional<ExpectedRecording> ExpectRecording(const SongPass& pass, const PositionRange& range,
                                                 std::optional<platform::Ticks> limit);

}  // namespace host
