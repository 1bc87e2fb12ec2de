#pragma once
// One MOD song in libxmp, played tick by tick.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "music/song_pair.h"
#include "music/song_sheet.h"

using xmp_context = char*;  // as xmp.h has it, without its macros in every includer

namespace music {

// libxmp's hard panning softened: 0 is mono, 100 is each channel on one side only.
inline constexpr int kStereoSeparation = 60;

// A played tick: the pair it belongs to and its sound.
struct Tick {
  SongPair pair;
  const int16_t* stereo;  // interleaved, valid until the next PlayTick
  size_t frames;
};

// How long a tick that libxmp leaves empty lasts: one at the default tempo.
inline constexpr int kSilentTicksPerSecond = 50;

class XmpSong {
 public:
  // Loads a checked and prepared file (PrepareForPlayer); throws KitError "Invalid module file"
  // if libxmp refuses it or it has nothing to play, "Out of conventional memory" if it has no
  // room.
  explicit XmpSong(const std::vector<uint8_t>& file);
  ~XmpSong();
  XmpSong(const XmpSong&) = delete;
  XmpSong& operator=(const XmpSong&) = delete;

  int Channels() const;
  // Starts from position 0, row 0, speed 6, tempo 125, with ProTracker's rules.
  void Start(int rate);
  // Plays the next tick; after the last position the song goes on from position 0, row 0, and
  // a loop counts up.
  Tick PlayTick();

  // The patterns and order list as loaded.
  SongSheet Sheet() const;
  // The volume of the first four channels at the tick played last.
  ChannelLevels Levels() const;

 private:
  xmp_context context_;
  bool loaded_ = false;
  bool started_ = false;
  std::vector<int16_t> silence_;  // a tick's length of it, for a tick libxmp leaves empty
};

}  // namespace music
