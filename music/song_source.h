#pragma once
// What the sound output plays: silence until the song starts, then the song, then silence
// again. It knows which frame of the song each frame of the output's stream carries, so that the
// pair of any frame the output is playing can be told. The song can be held (a paused viewer):
// it fades out in a few milliseconds, the output plays silence while the song waits, and it
// fades back in where it stopped. Shared by the program's thread and the output's.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "music/sample_sink.h"
#include "music/sound_device.h"
#include "music/tick_sequencer.h"

namespace music {

// A fade short enough to feel immediate, long enough not to click: 5 ms at the mix rate.
inline constexpr int kHoldFadeFrames = kMixRate / 200;

class SongSource final : public AudioSource {
 public:
  void Fill(int16_t* stereo, size_t frames) override;

  // A new output's stream, from its frame 0, silent.
  void Reset();
  // The song from the next frame on; nullptr for silence.
  void Play(TickSequencer* sequencer);
  // Holds the song (fading out) or lets it go on (fading in). Safe from any thread.
  void Hold(bool held);
  // The output's loudness, 0 (silent) to 100 (as mixed), reached in a few milliseconds; the
  // song and its timing go on as they are. Safe from any thread.
  void SetLoudness(int percent);
  void LeaveLoudnessToOutput(bool on) override { loudness_by_output_ = on; }
  int Loudness() const override { return loudness_target_.load(); }
  // The pair at frame `frame` of the output's stream; (0, 0) outside the song.
  SongPair PairAtStreamFrame(int64_t frame);
  // The first frame of the output's stream after `frame` at which a tick of the song starts, or
  // -1 when no song plays (or it is held).
  int64_t NextTickAfterStreamFrame(int64_t frame);
  // The pair at frame `frame` of the song itself, and the first frame after it at which a tick
  // starts (`frame` itself when no song plays): the sequencer asked under the lock the output's
  // reads take, from the machine's thread while the output's thread reads.
  SongPair PairAtSongFrame(int64_t frame);
  int64_t NextTickAfterSongFrame(int64_t frame);
  // The song frame that frame `frame` of the output's stream carries (where the song stood, while
  // held), counted from the song's first; negative before it.
  int64_t SongFrameAtStreamFrame(int64_t frame);
  // Frames handed to the output so far.
  int64_t FramesFilled();

 private:
  // From stream frame `from` on, stream frame f carries song frame f - offset; while held, every
  // frame stands for song frame `held_at`.
  struct Span {
    int64_t from;
    bool held;
    int64_t offset;
    int64_t held_at;
  };
  int64_t SongFrameAt(int64_t stream_frame) const;
  void BeginSpan(int64_t from, bool held);
  void ReadFaded(int16_t* stereo, size_t frames);
  // Scales what was filled towards the loudness asked for.
  void ApplyLoudness(int16_t* stereo, size_t frames);

  std::mutex mutex_;
  TickSequencer* sequencer_ = nullptr;
  int64_t frames_filled_ = 0;
  int64_t song_read_ = 0;   // frames of the song handed out
  std::deque<Span> spans_;  // in order of `from`; the last one is the present
  bool held_ = false;
  int gain_ = kHoldFadeFrames;  // 0..kHoldFadeFrames
  std::atomic<int> loudness_target_{100};
  std::atomic<bool> loudness_by_output_{false};
  int loudness_ = 100 * kHoldFadeFrames;  // in hundredths of full, times kHoldFadeFrames
};

}  // namespace music
