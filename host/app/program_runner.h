#pragma once
// Runs the presentation for every output (window, terminal, recorder): the machine and the
// display chain its refreshes flow through (tagged with the song pair and the running step),
// the program on a thread of its own or on the caller's, and the stop signals, SIGINT and
// SIGTERM, turned into a power-off and at the end into the exit code the shell expects.
//
// It also takes the viewer's commands. Pause stops the machine's clock and holds the song. A
// seek replays the presentation from the start on a new machine, in virtual time and unseen,
// up to the first refresh at which the song stands at the target, and goes on from there in
// real time: what is shown and heard then is exactly what a run from the start shows there.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/app/signal_fd.h"
#include "host/display/display_chain.h"
#include "host/viewer/loudness.h"
#include "host/viewer/replay_gate.h"
#include "host/viewer/shown_pair.h"
#include "host/viewer/viewer_status.h"
#include "platform/machine.h"

namespace gentle {
class GentleDisplayStage;
}

namespace host {

class ProgramRunner {
 public:
  // Blocks SIGINT and SIGTERM on the calling thread: create it before any other thread starts
  // (SDL's, ffmpeg's), so that all of them leave the signals to the runner. Signals of an
  // output's own (SIGWINCH) must be blocked before Start() or Run() too.
  explicit ProgramRunner(const platform::MachineConfig& config);
  // Stops the program if it still runs.
  ~ProgramRunner();
  ProgramRunner(const ProgramRunner&) = delete;
  ProgramRunner& operator=(const ProgramRunner&) = delete;

  // The machine the program runs on now; a seek replaces it. Set it up before the program
  // starts (the console is carried over to the machines of later seeks).
  platform::Machine& machine() { return *machine_; }
  // Where outputs and display stages are added, before the program starts.
  DisplayChain& display() { return display_; }
  // Every output shows the refreshes through the gentle stage, which keeps flashes within the
  // rules (--gentle). Call before adding other stages, before the program starts.
  void ShowGently();

  // Before Start() or Run(): begin at song position `position`, as a seek there would.
  void StartAt(int position);
  // Runs the program on a thread of its own. `on_end` runs on that thread once the program has
  // ended, by itself or stopped (keep it short: wake the output's loop).
  void Start(std::function<void()> on_end = {});
  // Runs the program on the calling thread to its end.
  void Run();
  bool Done() const { return done_.load(); }

  // From any thread: the program stops at its next hardware access or wait. `signal`, when not
  // 0, is the stop signal that asked for it (the first one counts).
  void RequestStop(int signal = 0);
  // RequestStop(), then waits for the program's thread; the sound is closed when it returns.
  void Stop();

  // --- The viewer's commands, from the output's thread, while the program runs ---
  void Command(ViewerCommand command);
  void TogglePause();
  // To the start of song position `position` (clamped to the presentation's positions).
  void Seek(int position);
  // To the start of the position `delta` on from the one shown now (or being sought).
  void SeekBy(int delta);
  // To the start of the position shown when more than a second into it, else the previous one.
  void SeekBack();
  // While paused: `delta` refreshes on (or back) from the one shown, exactly as a run from the
  // start shows it there, and still paused.
  void StepBy(int delta);
  // The loudness the mute and volume keys have set.
  ViewerLoudness Loudness() const;
  ViewerStatus Status() const;

  // After the end: the exit code of the process. The program's own; 0 when stopped from
  // outside (a window closed); 128 + n when stopped by signal n, as the shell reports it.
  int ExitCode() const;
  // Whether the program was stopped from outside rather than ending by itself.
  bool Stopped() const { return switched_off_; }

 private:
  void RunProgram();
  // The program's thread: runs the program again on a new machine after every seek.
  void RunUntilTheEnd();
  // A new machine, replaying up to `target`; with commands_ held.
  void ReplaceMachine(int target);
  // The gate opened, on the machine's thread: real time from here, and a pause asked for
  // during the replay.
  void ReplayArrived();
  void SeekLocked(int position);
  void ApplyPause();
  void WatchSignals();
  void StopWatching();

  SignalFd stop_signals_;
  Wakeup stop_watching_;
  std::thread watcher_;
  std::atomic<int> signal_{0};

  platform::MachineConfig config_;
  DisplayChain display_;
  std::unique_ptr<gentle::GentleDisplayStage> gentle_;
  ShownPair shown_;
  // Holds back what a replay makes until the song stands at the target.
  ReplayGate gate_;

  // The viewer's state and the machine it acts on; the machine is replaced only with this held.
  mutable std::mutex commands_;
  std::unique_ptr<platform::Machine> machine_;
  bool stop_requested_ = false;
  bool restart_ = false;  // a seek has powered the machine off to replay
  int target_ = 0;
  bool paused_ = false;
  bool seeking_ = false;
  int64_t step_to_ = -1;  // the refresh a step's replay goes to; -1 for a seek's
  uint32_t arrivals_ = 0;
  ViewerLoudness loudness_;

  std::thread program_;
  std::atomic<bool> done_{false};
  int exit_code_ = 0;
  bool switched_off_ = false;
};

// What the status line says a command did, after where the viewer stands: the loudness after a
// mute or volume key, nothing for the others.
std::string CommandNote(ViewerCommand command, const ProgramRunner& runner);

}  // namespace host
