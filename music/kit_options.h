#pragma once
// How the host sets up the sound kit before the presentation starts.
#include <memory>
#include <string>

#include "music/scripted_song.h"

namespace music {

enum class SoundChoice { kAuto, kHost, kNone };

struct KitOptions {
  SoundChoice sound = SoundChoice::kAuto;
  // Another module to play instead of the presentation's own song file.
  std::string song_path;
  // Tests: a scripted song instead of a module file; no sound is made.
  std::shared_ptr<const ScriptedSong> script;
};

// Takes effect at the next InitMusic.
void ConfigureKit(const KitOptions& options);

// The song pair audible at machine time t (0, 0 before the song starts); for display tags.
SongPair PairAt(platform::Ticks t);

}  // namespace music
