#pragma once
// What the sound output plays: silence until the song starts, then the song, then silence
// again. It knows at which frame of the output's stream the song began, so that the pair of any
// frame the output is playing can be told. Shared by the program's thread and the output's.
#include <cstdint>
#include <mutex>

#include "music/sound_device.h"
#include "music/tick_sequencer.h"

namespace music {

class SongSource final : public AudioSource {
 public:
  void Fill(int16_t* stereo, size_t frames) override;

  // A new output's stream, from its frame 0, silent.
  void Reset();
  // The song from the next frame on; nullptr for silence.
  void Play(TickSequencer* sequencer);
  // The pair at frame `frame` of the output's stream; (0, 0) outside the song.
  SongPair PairAtStreamFrame(int64_t frame);
  // The first frame of the output's stream after `frame` at which a tick of the song starts, or
  // -1 when no song plays.
  int64_t NextTickAfterStreamFrame(int64_t frame);
  // The stream frame at which the song began (or begins with the next one handed over).
  int64_t SongStartFrame();
  // Frames handed to the output so far.
  int64_t FramesFilled();

 private:
  std::mutex mutex_;
  TickSequencer* sequencer_ = nullptr;
  int64_t frames_filled_ = 0;
  int64_t song_start_ = 0;  // stream frame of the song's first frame
};

}  // namespace music
