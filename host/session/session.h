#pragma once
// A run of the presentation as the viewer sees it, the same for every host (the native program's
// window, terminal and recorder, and the browser page): the machine and the display chain its
// refreshes flow through (tagged with the song pair and the running step), the settings every
// output shares, and the viewer's commands. It starts no thread: the host runs it on one of its
// own and brings its own way of standing the clock still.
//
// Pause stands the machine's clock still, and the song with it (the host's hold says how). A seek
// replays the presentation from the start on a new machine, in virtual time and unseen, up to the
// first refresh at which the song stands at the target, and goes on from there in real time: what
// is shown and heard then is exactly what a run from the start shows there. A target the song
// never reaches lands where the song starts over, and the status says so. Once the program is
// done, neither a seek nor a pause has anything left to act on.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "host/display/display_chain.h"
#include "host/viewer/loudness.h"
#include "host/viewer/replay_gate.h"
#include "host/viewer/shown_pair.h"
#include "host/viewer/shown_refresh.h"
#include "host/viewer/viewer_controls.h"
#include "host/viewer/viewer_status.h"
#include "music/kit_options.h"
#include "platform/machine.h"

namespace gentle {
class GentleDisplayStage;
}

namespace host {

// What every output honours, set once for the run.
struct SessionSettings {
  platform::MachineConfig machine = {};  // frames_per_second 0: unpaced, at the frames' own cost
  bool gentle = false;                   // shown through the gentle stage, flashes within the rules
  // The viewer may switch gentle on and off during the run (SetGentle): the stage then follows
  // every refresh, also while off, so that switched on it knows the flashes of the last second.
  bool gentle_switch = false;
  std::optional<int> start = std::nullopt;  // the song position to begin at, as a seek there would
  // The gentle stage sees the refreshes from the first at this song position or later on, and
  // none before: what a recording of a range shows, as a run started there shows it.
  std::optional<int> gentle_from = std::nullopt;
  // The sound kit's setup (the song, the sound output or none); unset: as it is set up already.
  std::optional<music::KitOptions> kit = std::nullopt;
};

class Session : public ViewerTarget {
 public:
  // How the host stands the machine's clock still and holds its sound, or lets them go on.
  using HoldClock = std::function<void(platform::Machine&, bool paused)>;

  // The default hold is the machine's own (its program waits at its next access).
  explicit Session(const SessionSettings& settings, HoldClock hold_clock = {});
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The machine the program runs on now; a seek replaces it (the console is carried over).
  platform::Machine& machine() { return *machine_; }
  // Where outputs are added, before the program starts; it outlives every machine.
  DisplayChain& display() { return display_; }
  // Runs on the machine's thread as a seek lands, before its first refresh there goes on.
  void OnArrival(std::function<void()> on_arrival) { on_arrival_ = std::move(on_arrival); }

  // Before the program starts: begin at song position `position`, as a seek there would.
  void StartAt(int position);
  // Runs the program on the calling thread to its end, again on a new machine after every seek,
  // and gives the program's exit code (0 when stopped from outside).
  int RunToTheEnd();
  bool Done() const { return done_.load(); }
  // Whether the program was stopped from outside rather than ending by itself.
  bool Stopped() const { return switched_off_; }

  // --- The viewer's commands, from any thread of the host's while the program runs ---
  // The program stops at its next hardware access or wait.
  void RequestStop();
  // Whether a stop has been asked for (a key, a signal).
  bool StopRequested() const;
  // kQuit is RequestStop().
  void Command(ViewerCommand command) override;
  void TogglePause();
  // Gentle on or off from the next refresh, where the settings allow switching it.
  void SetGentle(bool on);
  // Refreshes the gentle stage has shown calmed so far (0 without the stage); on the machine's
  // thread, or while it waits.
  int64_t Calmed() const;
  void SetPaused(bool paused);
  // To the start of song position `position` (held within the presentation's positions).
  void Seek(int position);
  // To the start of the position `delta` on from the one shown now (or being sought).
  void SeekBy(int delta);
  // To the start of the position shown when more than a second into it, else the previous one.
  void SeekBack();
  // While paused: `delta` refreshes on (or back) from the one shown, exactly as a run from the
  // start shows it there, and still paused.
  void StepBy(int delta);
  // Where the viewer stands: the refresh the display presented last (see Presented), or until
  // one says so, the newest the machine has made.
  ViewerStatus Status() const override;
  std::string Note(ViewerCommand command) const override;
  // The display side, from any thread: the viewer now sees `frame`.
  void Presented(const Frame& frame) { presented_.Presented(frame); }
  void Presented(const WhereShown& where) { presented_.Presented(where); }
  // The loudness the mute and volume keys have set.
  ViewerLoudness Loudness() const;

 protected:
  // For a host's clock made while the commands are held (a replay going real time).
  bool PausedNow() const { return paused_; }

 private:
  int RunProgram();
  // A new machine, replaying up to `target`; with commands_ held.
  void ReplaceMachine(int target);
  // The gate opened, on the machine's thread: real time from here, and a pause asked for
  // during the replay.
  void ReplayArrived();
  void SeekLocked(int position);
  // Powers the machine off for a replay up to target_ (or step_to_); with commands_ held.
  void ReplayLocked();
  void ApplyPause();
  // The refresh the viewer sees: the one presented last, else the newest made.
  WhereShown Here() const;
  // How long the position of `here` has been shown.
  platform::Ticks IntoPosition(const WhereShown& here) const;

  platform::MachineConfig config_;
  HoldClock hold_clock_;
  DisplayChain display_;
  std::unique_ptr<gentle::GentleDisplayStage> gentle_;
  ShownPair shown_;
  ShownRefresh presented_;  // where the show is, on the screen
  // Holds back what a replay makes until the song stands at the target.
  ReplayGate gate_;
  std::function<void()> on_arrival_;

  // The viewer's state and the machine it acts on; the machine is replaced only with this held.
  mutable std::mutex commands_;
  bool stop_requested_ = false;
  bool restart_ = false;  // a seek has powered the machine off to replay
  int target_ = 0;
  bool paused_ = false;
  bool seeking_ = false;
  int64_t step_to_ = -1;  // the refresh a step's replay goes to; -1 for a seek's
  uint32_t arrivals_ = 0;
  int unreached_ = -1;  // the last seek's target, when the song started over before it
  ViewerLoudness loudness_;
  std::atomic<bool> done_{false};
  bool switched_off_ = false;
  // Last: a host's clock made with the first machine reads the state above.
  std::unique_ptr<platform::Machine> machine_;
};

// What the status line says a command did, after where the viewer stands: the loudness after a
// mute or volume key, nothing for the others.
std::string CommandNote(ViewerCommand command, const Session& session);

}  // namespace host
