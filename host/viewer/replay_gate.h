#pragma once
// Between the machine and the display chain while a seek replays the presentation from the
// start: holds back every refresh the replay makes until the first one at which the song stands
// at the target, or past it (a jump over it), or has started over without reaching it (a song
// without that position cannot hang a seek: it lands where the song starts over, as a recording
// ends there); or, for a step, until a given refresh. There it tells the runner, which puts the
// machine into real time, and from that refresh on it lets every one through.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/clock.h"
#include "platform/frame_sink.h"

namespace host {

class ReplayGate final : public platform::FrameSink {
 public:
  // Where the song audible at a machine time stands: its position, and how often it has started
  // over since the machine's power-on.
  struct SongPlace {
    int position = 0;
    int loops = 0;
  };
  using PlaceAt = std::function<SongPlace(platform::Ticks)>;

  // Open until the first Close(). `on_arrival` runs on the machine's thread, before the refresh
  // at the target goes on to `next`.
  ReplayGate(platform::FrameSink& next, PlaceAt place_at, std::function<void()> on_arrival)
      : next_(next), place_at_(std::move(place_at)), on_arrival_(std::move(on_arrival)) {}

  void OnRefresh(const platform::Refresh& refresh) override;
  // Holds refreshes back from now on, until the song stands at `target`.
  void Close(int target);
  // Holds refreshes back from now on, until refresh `number` (a step of one refresh while
  // paused); refreshes are numbered from the machine's power-on, as in a run from the start.
  void CloseUntilRefresh(int64_t number);
  bool open() const { return open_; }
  // Whether the last Close() opened where the song started over, short of its target.
  bool fell_short() const { return fell_short_; }
  // When song position `position` began, if it is the one of the newest refresh or the one
  // before (a display a refresh behind); as a run from the start has it, also after a replay.
  // Safe from any thread.
  std::optional<platform::Ticks> PositionBegan(int position) const;

 private:
  platform::FrameSink& next_;
  PlaceAt place_at_;
  std::function<void()> on_arrival_;
  bool open_ = true;
  int target_ = 0;
  int highest_seen_ = 0;
  bool fell_short_ = false;
  int64_t target_refresh_ = -1;  // when not -1, the refresh to open at instead
  // Where the positions of the newest refreshes began: every refresh counts, also those held
  // back, so that a step's replay knows when the position it lands in began.
  struct PositionStart {
    int position = -1;
    platform::Ticks began = 0;
  };
  mutable std::mutex starts_;  // PositionBegan is asked from the viewer's thread
  PositionStart current_, previous_;
  void NotePosition(int position, platform::Ticks time);
};

}  // namespace host
