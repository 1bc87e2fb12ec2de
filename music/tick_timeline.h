#pragma once
// When each tick of the song starts, counted in frames of the 44.1 kHz grid from the song's
// first frame, whatever rate the sound is mixed at: what the program sees of the song depends
// on the moment alone, never on the mix rate. It plays its own copy of the song at that rate
// for the timing and keeps none of the sound.
#include <cstdint>
#include <memory>

#include "music/song_pair.h"
#include "music/tick_log.h"
#include "music/xmp_song.h"

namespace music {

// The grid the song's timing is counted on.
inline constexpr int kTimingRate = 44'100;

class TickTimeline {
 public:
  // Starts `song` (not yet started) at the timing rate; it must not be played by anyone else.
  explicit TickTimeline(std::unique_ptr<XmpSong> song);

  // The pair of the tick that grid frame `frame` belongs to; (0, 0) before the song's first.
  SongPair PairAt(int64_t frame);
  // The first grid frame after `frame` at which a tick starts.
  int64_t NextTickAfter(int64_t frame);

 private:
  // Plays ticks until one starts after `frame`, and forgets those long before it.
  void PlayBeyond(int64_t frame);

  std::unique_ptr<XmpSong> song_;
  TickLog log_;
  int64_t played_ = 0;  // grid frames played so far
};

}  // namespace music
