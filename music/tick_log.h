#pragma once
// Where each tick of a song starts, in frames from the song's first frame, and the pair it
// plays: which tick any frame belongs to, for as far back as it is kept.
#include <cstdint>
#include <deque>

#include "music/song_pair.h"

namespace music {

class TickLog {
 public:
  // Ticks come in the order they play.
  void Add(int64_t first_frame, SongPair pair) { ticks_.push_back({first_frame, pair}); }
  // Whether a tick that starts after `frame` is still to be added.
  bool EndsBy(int64_t frame) const { return ticks_.empty() || ticks_.back().first_frame <= frame; }
  // The pair of the tick `frame` belongs to; a frame older than what is kept gets the oldest.
  // Needs a tick that starts after `frame`.
  SongPair PairAt(int64_t frame) const;
  // The first frame after `frame` at which a tick starts; needs one.
  int64_t NextTickAfter(int64_t frame) const;
  // Forgets ticks that end before `frame`, keeping at least two.
  void ForgetBefore(int64_t frame);

 private:
  struct LoggedTick {
    int64_t first_frame;
    SongPair pair;
  };
  std::deque<LoggedTick>::const_iterator TickAfter(int64_t frame) const;

  std::deque<LoggedTick> ticks_;  // in order of first_frame
};

}  // namespace music
