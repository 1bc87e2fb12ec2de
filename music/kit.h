#pragma once
// The kit's state from InitMusic to CloseMusic: the options, the sound output, the loaded song
// and its playback, and what the last poll saw. The music interface forwards to the one Kit.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "music/kit_error.h"
#include "music/kit_options.h"
#include "music/midas.h"
#include "music/silent_device.h"
#include "music/song_source.h"
#include "music/tick_sequencer.h"
#include "music/tick_timeline.h"
#include "music/xmp_song.h"
#include "platform/machine.h"

struct ModulePlayer {
  PlayerInformation info{0, 0};
};

// A loaded song: libxmp's, or none when a scripted song stands in for it.
struct Module {
  std::unique_ptr<music::XmpSong> song;
  std::unique_ptr<music::XmpSong> timing;  // the same song, for its timeline
};

namespace music {

class Kit {
 public:
  void Configure(const KitOptions& options) { options_ = options; }

  // Each throws KitError on failure.
  void Init();
  Module* Load(const char* file_name);
  void Play(Module* module);
  SongPair Poll();
  void Stop();
  void Free(Module* module);
  void Close();
  // Shuts everything down after an error, quietly, for a clean start next time.
  void Abandon() noexcept;

  SongPair PairAt(platform::Ticks t);
  // PairAt for the host, which tags refreshes between the program's calls: a failure there (the
  // host's output not opening after a replay) is kept, and the program's next call reports it.
  SongPair PairForHost(platform::Ticks t);
  // Holds the song (a paused viewer) or lets it go on; safe from any thread.
  void Hold(bool held) { source_.Hold(held); }
  void SetLoudness(int percent) { source_.SetLoudness(percent); }
  // See music::SetScreenDelay; safe from any thread.
  void SetScreenDelay(std::chrono::nanoseconds delay) { screen_delay_ns_.store(delay.count()); }

 private:
  // Keeps the silent device taking frames at every refresh, also while nothing polls. It lives
  // as long as the Kit, so the machines it is handed to can never call a dead object.
  class RefreshClock final : public platform::FrameSink {
   public:
    void OnRefresh(const platform::Refresh& refresh) override {
      if (device != nullptr) device->AdvanceTo(refresh.time);
    }
    SilentDevice* device = nullptr;
  };

  void OpenDevice();
  // The output, with the silent device put in its place first if the host's output was lost.
  SoundDevice& Device();
  void ReplaceLostDevice();
  // After a replay in virtual time: the host's output in place of the silent device.
  void OpenHostAfterReplay();
  // The frame of the output's stream heard now.
  int64_t PlayingFrame();
  // The machine the kit was started on, or the current one outside InitMusic..CloseMusic.
  platform::Machine& Machine();
  // When the tick after the one playing at `now` starts.
  std::optional<platform::Ticks> NextTickTime(platform::Ticks now);
  // The timing grid's frame playing at machine time t, counted from the song's first.
  int64_t GridFrameAt(platform::Ticks t) const;
  // With the host's output the machine keeps step with what the viewer hears: a refresh is
  // handed to the display no sooner than the sound of its moment is heard as it reaches the
  // screen. Only sets the pace: it may be called while a refresh is being tagged.
  void FollowTheSound();
  // How far the machine may go now: the moment whose sound the viewer hears as a refresh
  // handed over now reaches the screen, and half a refresh more; unset when the output cannot
  // say.
  std::optional<platform::Ticks> HeardAtScreen();

  KitOptions options_;
  platform::Machine* machine_ = nullptr;
  SongSource source_;                    // before device_: the device plays from it
  std::unique_ptr<SoundDevice> device_;  // null with a scripted song
  bool replay_device_ = false;           // the silent device stands in while replaying
  int64_t stream_base_ = 0;              // stream frame of the device's own frame 0
  int64_t heard_floor_ = 0;              // what was heard when the device changed
  RefreshClock refresh_clock_;
  std::unique_ptr<Module> module_;
  std::unique_ptr<TickSequencer> sequencer_;
  std::unique_ptr<TickTimeline> timeline_;  // when mixed at another rate than the timing's
  bool playing_ = false;
  bool host_output_ = false;  // the host's output plays (or played, before it was lost)
  std::atomic<int64_t> screen_delay_ns_{0};
  platform::Ticks script_start_ = 0;
  int64_t grid_start_ = 0;  // the grid frame of the song's first frame, from machine time 0
  int64_t mix_start_ = 0;   // the same at the mix rate
  // Throws what PairForHost kept, if anything.
  void ReportKeptError();

  uint64_t last_poll_serial_ = 0;
  SongPair last_pair_;
  std::optional<KitError> kept_error_;
};

Kit& TheKit();

}  // namespace music
