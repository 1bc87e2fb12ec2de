#include "music/scripted_song.h"

#include <limits>

namespace music {

using platform::Ticks;

ScriptedSong& ScriptedSong::Rows(uint16_t position, uint16_t first, uint16_t last,
                                 Ticks row_duration) {
  for (int row = first; row <= last; ++row)
    steps_.push_back({{position, static_cast<uint16_t>(row)}, row_duration});
  return *this;
}

ScriptedSong& ScriptedSong::Hold(SongPair pair, Ticks duration) {
  steps_.push_back({pair, duration});
  return *this;
}

SongPair ScriptedSong::PairAt(Ticks t) const {
  Ticks start = 0;
  for (const Step& step : steps_) {
    if (t < start + step.duration) return step.pair;
    start += step.duration;
  }
  return steps_.empty() ? SongPair{} : steps_.back().pair;
}

Ticks ScriptedSong::NextChangeAfter(Ticks t) const {
  Ticks end = 0;
  for (size_t i = 0; i + 1 < steps_.size(); ++i) {
    end += steps_[i].duration;
    if (t < end) return end;
  }
  return std::numeric_limits<Ticks>::max() / 2;
}

Ticks ScriptedSong::Length() const {
  Ticks total = 0;
  for (const Step& step : steps_) total += step.duration;
  return total;
}

}  // namespace music
