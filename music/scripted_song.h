#pragma once
// A song made of given (position, row) pairs, each held for a given time: lets tests drive the
// presentation through any path of the song without a module file.
#include <vector>

#include "music/song_pair.h"
#include "platform/clock.h"

namespace music {

class ScriptedSong {
 public:
  struct Step {
    SongPair pair;
    platform::Ticks duration;
  };

  // A row of the default speed and tempo: 6 ticks at 50 a second.
  static constexpr platform::Ticks kRowTicks = platform::kTicksPerSecond * 6 / 50;

  ScriptedSong() = default;
  explicit ScriptedSong(std::vector<Step> steps) : steps_(std::move(steps)) {}

  // Appends rows first..last of `position`, each lasting `row_duration`.
  ScriptedSong& Rows(uint16_t position, uint16_t first, uint16_t last,
                     platform::Ticks row_duration = kRowTicks);
  // Appends one pair held for `duration`.
  ScriptedSong& Hold(SongPair pair, platform::Ticks duration);

  // The pair at time t after the start; the last step holds for ever.
  SongPair PairAt(platform::Ticks t) const;
  // The first moment after t at which the pair changes; a far future moment after the last.
  platform::Ticks NextChangeAfter(platform::Ticks t) const;
  platform::Ticks Length() const;

 private:
  std::vector<Step> steps_;
};

}  // namespace music
