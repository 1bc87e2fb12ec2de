#pragma once
// Runs the presentation for the page, as the native runner does for the other outputs, but on
// the calling thread, the page's worker: the machine's waits sleep through its event loop, and
// there are no stop signals, only the page's own stop. Its refreshes flow through the display
// chain that every output shares, tagged with the song pair and the running step.
//
// It takes the viewer's commands as the native runner does, between the program's sleeps. A
// pause stands the machine's clock still. A seek replays the presentation from the start on a
// new machine, in virtual time and unseen, up to the first refresh at which the song stands at
// the target, and goes on from there in real time on the page's clock.
#include <cstdint>
#include <functional>
#include <memory>

#include "host/display/display_chain.h"
#include "host/viewer/replay_gate.h"
#include "host/viewer/shown_pair.h"
#include "host/viewer/viewer_status.h"
#include "host/web/browser_clock.h"
#include "platform/machine.h"

namespace host::web {

class PageRunner {
 public:
  // In real time the machine runs on the page's clock (config.clock is the runner's own).
  explicit PageRunner(const platform::MachineConfig& config);
  PageRunner(const PageRunner&) = delete;
  PageRunner& operator=(const PageRunner&) = delete;

  // The machine the program runs on now; a seek replaces it (the console is carried over).
  platform::Machine& machine() { return *machine_; }
  // Where the outputs are added, before the program starts; it outlives every machine.
  DisplayChain& display() { return display_; }
  // Runs on the machine's thread as a seek lands, before its first refresh goes on.
  void OnArrival(std::function<void()> on_arrival) { on_arrival_ = std::move(on_arrival); }

  // Before Run(): begin at song position `position`, as a seek there would.
  void StartAt(int position);
  // Runs the program to its end, again on a new machine after every seek, and gives its exit
  // code (0 when stopped).
  int Run();
  // The program stops at its next hardware access or wait.
  void RequestStop();
  bool Stopped() const { return switched_off_; }

  // --- The viewer's commands, between the program's sleeps or from a display output ---
  // The machine's clock stands still (also one made later, by a seek) or goes on.
  void SetPaused(bool paused);
  // To the start of song position `position` (clamped to the presentation's positions).
  void Seek(int position);
  // To the start of the position `delta` on from the one shown now (or being sought).
  void SeekBy(int delta);
  ViewerStatus Status() const;

 private:
  int RunProgram();
  // A new machine, replaying up to `target`.
  void ReplaceMachine(int target);
  void ReplayArrived();
  std::unique_ptr<BrowserClock> MakeClock(platform::Ticks from);

  platform::MachineConfig config_;
  DisplayChain display_;
  ShownPair shown_;
  ReplayGate gate_;
  std::function<void()> on_arrival_;
  std::unique_ptr<platform::Machine> machine_;
  BrowserClock* clock_ = nullptr;  // the machine's, once in real time
  bool stop_requested_ = false;
  bool restart_ = false;  // a seek has powered the machine off to replay
  int target_ = 0;
  bool paused_ = false;
  bool seeking_ = false;
  uint32_t arrivals_ = 0;
  bool switched_off_ = false;
};

}  // namespace host::web
