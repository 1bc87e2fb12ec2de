#pragma once
// The song as a stream of sample frames with a log of where each tick starts: the kit reads the
// sound block by block and asks which pair any frame of it belongs to.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "music/song_pair.h"
#include "music/tick_log.h"
#include "music/xmp_song.h"

namespace music {

class TickSequencer {
 public:
  // Plays `song`, which must have been started and outlive the sequencer.
  explicit TickSequencer(XmpSong& song) : song_(song) {}

  // The next `frames` frames of the song (interleaved stereo) into `stereo`.
  void Read(int16_t* stereo, size_t frames);
  // The pair of the tick that frame `frame` belongs to, counted from the song's first frame;
  // (0, 0) before it. Plays ahead as far as needed.
  SongPair PairAt(int64_t frame);
  // The first frame after `frame` at which a tick starts. Plays ahead as far as needed.
  int64_t NextTickAfter(int64_t frame);

 private:
  // Plays ticks until one starts after `frame`.
  void PlayBeyond(int64_t frame);
  void PlayOneTick();

  XmpSong& song_;
  TickLog log_;
  std::deque<int16_t> pending_;  // played, not yet read
  int64_t played_ = 0;           // frames played by libxmp
  int64_t read_ = 0;             // frames handed out by Read
};

}  // namespace music
