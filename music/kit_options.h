#pragma once
// The kit's host side: how the host sets the sound kit up before the presentation starts, stops
// it from outside, and asks where the song stood at a moment. The presentation's calls are midas.h.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "music/sample_sink.h"
#include "music/scripted_song.h"
#include "music/sound_device.h"

namespace music {

enum class SoundChoice { kAuto, kHost, kNone };

struct KitOptions {
  // kAuto: the host output when it opens, else the silent device (always silent in virtual time,
  // whose clock no real output can follow). kHost: the host output or "Sound Device hardware
  // failure". kNone: the silent device.
  SoundChoice sound = SoundChoice::kAuto;
  // Opens the host's output; unset means there is none.
  SoundDeviceFactory host_device;
  // Another module to play instead of the presentation's own song file.
  std::string song_path;
  // Folders searched, in order, for a song name that is not found as given (not used for
  // song_path): e.g. the installed data folder.
  std::vector<std::string> song_search_path;
  // Sample frames a second the song is mixed at; its timing is the same at any rate.
  int mix_rate = kMixRate;
  // The recorder: every frame played by the machine's clock. Not owned.
  SampleSink* sample_sink = nullptr;
  // Tests: a scripted song instead of a module file; no sound is made.
  std::shared_ptr<const ScriptedSong> script;
};

// The folder the installed program keeps its song in (the build's VILKUSET_DATA_DIR).
#ifdef VILKUSET_DATA_DIR
inline constexpr const char* kInstalledDataDir = VILKUSET_DATA_DIR;
#else
inline constexpr const char* kInstalledDataDir = "";
#endif

// Takes effect at the next InitMusic.
void ConfigureKit(const KitOptions& options);

// After the program was stopped from outside (window closed, a signal): the song stopped and
// the sound output closed, quietly, while the machine is still there.
void AbandonKit() noexcept;

// Holds the song, fading it out in a few milliseconds while the output plays silence, or lets
// it go on where it stopped (a paused viewer). Safe from any thread.
void HoldSong(bool held);

// How loud the host's output plays, 0 (muted) to 100 (as mixed); the song's timing is the same
// at any loudness. Safe from any thread; kept from one InitMusic to the next (a seek's replay).
void SetLoudness(int percent);
// How long a refresh handed to the host's display takes to reach the screen (the window's wait
// for its present and its drawing, as it measures them). With the host's sound output the
// machine hands a refresh over no sooner than its sound is heard as it reaches the screen; the
// pairs the program sees are the same either way. Safe from any thread; 0 until a window says.
void SetScreenDelay(std::chrono::nanoseconds delay);

// The song pair audible at machine time t (0, 0 before the song starts); for display tags.
SongPair PairAt(platform::Ticks t);

}  // namespace music
