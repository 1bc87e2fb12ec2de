#pragma once
// How long the presentation will run, known before it starts: its last scene ends when the song
// first stands at row 61 or later of position 26. Found by playing the song's ticks through
// without the machine, which takes a small fraction of the time the recording takes.
#include <optional>

#include "music/kit_options.h"
#include "platform/clock.h"

namespace host {

inline constexpr int kLastPosition = 26;
inline constexpr int kLastRow = 61;

// Time from the song's start to that moment, for the song the kit is set up to play; nothing
// when the song cannot be read or never gets there within an hour.
std::optional<platform::Ticks> SongTimeToEnd(const music::KitOptions& kit);

}  // namespace host
