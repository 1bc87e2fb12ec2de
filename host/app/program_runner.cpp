/*
 * Runs the presentation on a machine, and runs it again on a fresh one after each seek or step.
 * Refreshes go from the machine through the gate to the display chain, whose output shown_ keeps
 * where the viewer stands. A viewer's command does not move the program itself: it records the
 * goal under commands_ and powers the machine off, which makes the program unwind; its thread then
 * builds the next machine and replays. The gate calls back when the goal is reached. A watcher
 * thread turns stop signals into the same power-off, with stop_requested_ set so that no new run
 * follows.
 */
#include "host/app/program_runner.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "core/driver.h"
#include "host/app/frame_writes.h"
#include "host/app/presentation_tags.h"
#include "host/gentle/gentle_display_stage.h"
#include "music/kit_error.h"
#include "music/kit_options.h"
#include "scenes/scenes.h"

namespace host {

namespace {

// Unpaced in virtual time, the presentation's frames cost what they write to video memory.
platform::MachineConfig ForThePresentation(platform::MachineConfig config) {
  // A caller that has set its own frame_writes keeps it.
  if (!config.frame_writes) config.frame_writes = RunningFrameWrites;
  return config;
}

}  // namespace

ProgramRunner::ProgramRunner(const platform::MachineConfig& config)
    : stop_signals_({SIGINT, SIGTERM}),
      config_(ForThePresentation(config)),
      display_(PresentationTagsAt),
      gate_(
          display_, [](platform::Ticks t) { return PresentationTagsAt(t).position; },
          [this] { ReplayArrived(); }),
      machine_(std::make_unique<platform::Machine>(config_)) {
  machine_->AddSink(&gate_);
  display_.AddOutput(&shown_);
}

// Both threads have to be joined before the members they use go away; destroying a std::thread
// that is still joinable would end the process.
ProgramRunner::~ProgramRunner() {
  Stop();
  StopWatching();
}

void ProgramRunner::ShowGently() {
  // A second call changes nothing, so the stage is in the chain at most once.
  if (gentle_) return;
  gentle_ = std::make_unique<gentle::GentleDisplayStage>();
  display_.AddStage(gentle_.get());
}

void ProgramRunner::StartAt(int position) {
  std::lock_guard lock(commands_);
  // No program runs yet, so the machine is replaced directly, without the power-off a seek needs.
  ReplaceMachine(std::clamp<int>(position, 0, kLastPosition));
}

void ProgramRunner::Start(std::function<void()> on_end) {
  WatchSignals();
  program_ = std::thread([this, on_end = std::move(on_end)] {
    // done_ is already true when on_end runs, so a loop it wakes can rely on Done().
    RunUntilTheEnd();
    if (on_end) on_end();
  });
}

void ProgramRunner::Run() {
  WatchSignals();
  RunUntilTheEnd();
  StopWatching();  // no signal touches the machine after this
}

void ProgramRunner::RunUntilTheEnd() {
  for (;;) {
    RunProgram();
    std::lock_guard lock(commands_);
    // A stop wins over a seek still waiting, so the program is not started again after
    // RequestStop().
    if (!restart_ || stop_requested_) break;
    restart_ = false;
    ReplaceMachine(target_);
  }
  done_ = true;
}

void ProgramRunner::RunProgram() {
  platform::MachineScope scope(*machine_);
  // A seek ends the run before it by power-off, which leaves this true; it has to describe the
  // latest run only.
  switched_off_ = false;
  try {
    exit_code_ = DemoProgram();
  } catch (const platform::ProgramExit& exit) {
    exit_code_ = exit.code;
  } catch (const platform::SwitchedOff&) {
    music::AbandonKit();  // the sound stops now, not at the process's end
    exit_code_ = 0;
    switched_off_ = true;
  } catch (const music::KitError& error) {
    // A kit failure outside the presentation's own calls ends the program as theirs do.
    try {
      music::EndWithError(error.text);
    } catch (const platform::ProgramExit& exit) {
      exit_code_ = exit.code;
    } catch (const platform::SwitchedOff&) {
      exit_code_ = 1;  // stopped while saying so: the failure still counts
    }
  }
}

// Only the console and the gate are handed on; anything else set up on the old machine is lost
// with it.
void ProgramRunner::ReplaceMachine(int target) {
  platform::MachineConfig config = config_;
  // A viewer's run goes on in real time once there; a recording or a test stays in virtual time.
  config.replaying = !config.virtual_time;
  auto machine = std::make_unique<platform::Machine>(config);
  machine->SetConsole(&machine_->Console());
  machine->AddSink(&gate_);
  machine_ = std::move(machine);
  target_ = target;
  seeking_ = true;
  // A step aims at a refresh number, a seek at a song position, and the gate closes differently
  // for each.
  if (step_to_ >= 0)
    gate_.CloseUntilRefresh(step_to_);
  else
    gate_.Close(target);
}

void ProgramRunner::ReplayArrived() {
  std::lock_guard lock(commands_);
  if (restart_) return;  // another seek is on its way; this machine is about to go
  seeking_ = false;
  step_to_ = -1;
  ++arrivals_;
  if (machine_->Replaying()) machine_->GoRealTime();
  // The pause belonged to the machine that is gone, so it is applied again to this one. This is
  // what keeps a step paused when it lands.
  if (paused_) ApplyPause();
}

void ProgramRunner::TogglePause() {
  std::lock_guard lock(commands_);
  paused_ = !paused_;
  if (!seeking_) ApplyPause();  // else when the replay arrives
}

// Called with commands_ held. The clock stops before the song is held, and the song is let go
// before the clock runs again.
void ProgramRunner::ApplyPause() {
  if (paused_) {
    machine_->Pause();
    music::HoldSong(true);
  } else {
    music::HoldSong(false);
    machine_->Resume();
  }
}

void ProgramRunner::Seek(int position) {
  std::lock_guard lock(commands_);
  SeekLocked(position);
}

void ProgramRunner::SeekBy(int delta) {
  std::lock_guard lock(commands_);
  // During a seek the count goes on from its target, so quick presses add up: two steps of +1
  // while seeking 5 end at 7.
  SeekLocked((seeking_ ? target_ : shown_.position.load()) + delta);
}

void ProgramRunner::SeekBack() {
  std::lock_guard lock(commands_);
  // Nothing of the sought position has been shown yet, so the time spent in it means nothing; each
  // further press goes one position back.
  if (seeking_ && step_to_ < 0) return SeekLocked(target_ - 1);
  const double into = platform::ToSeconds(shown_.time.load() - shown_.position_since.load());
  SeekLocked(PreviousTarget(shown_.position.load(), into));
}

void ProgramRunner::StepBy(int delta) {
  std::lock_guard lock(commands_);
  // Steps may follow each other before the first has landed, but not interrupt a seek.
  if (stop_requested_ || done_ || !paused_ || (seeking_ && step_to_ < 0)) return;
  // Counts from a step still under way: with refresh 100 shown, two quick steps forward go to 101
  // and then 102.
  const int64_t from = step_to_ >= 0 ? step_to_ : shown_.number.load();
  if (from < 0) return;
  step_to_ = std::max<int64_t>(0, from + delta);
  // Lets a SeekBy() during the step count from the position on screen.
  target_ = shown_.position.load();
  seeking_ = true;
  restart_ = true;
  machine_->PowerOff();  // the program's thread replays on a new machine
}

ViewerLoudness ProgramRunner::Loudness() const {
  std::lock_guard lock(commands_);
  return loudness_;
}

void ProgramRunner::SeekLocked(int position) {
  if (stop_requested_ || done_) return;
  // Drops a step still under way, so that the gate waits for the position.
  step_to_ = -1;
  target_ = std::clamp<int>(position, 0, kLastPosition);
  seeking_ = true;
  restart_ = true;
  machine_->PowerOff();  // the program's thread replays on a new machine
}

ViewerStatus ProgramRunner::Status() const {
  std::lock_guard lock(commands_);
  ViewerStatus status;
  status.paused = paused_;
  // A step's replay is too short to be told: the line stays as it was until it lands.
  status.seeking = seeking_ && step_to_ < 0;
  status.target = target_;
  status.position = shown_.position.load();
  status.row = shown_.row.load();
  status.arrivals = arrivals_;
  status.scene = shown_.scene.load();
  status.refresh = shown_.number.load();
  status.elapsed = shown_.time.load();
  status.into_position = status.elapsed - shown_.position_since.load();
  return status;
}

void ProgramRunner::Command(ViewerCommand command) {
  switch (command) {
    case ViewerCommand::kTogglePause:
      return TogglePause();
    case ViewerCommand::kPrevious:
      return SeekBack();
    case ViewerCommand::kNext:
      return SeekBy(+1);
    case ViewerCommand::kFromStart:
      return Seek(0);
    case ViewerCommand::kQuit:
      return RequestStop();
    case ViewerCommand::kStepForward:
      return StepBy(+1);
    case ViewerCommand::kStepBack:
      return StepBy(-1);
    case ViewerCommand::kMute:
    case ViewerCommand::kVolumeDown:
    case ViewerCommand::kVolumeUp: {
      std::lock_guard lock(commands_);
      if (command == ViewerCommand::kMute) loudness_.ToggleMute();
      if (command == ViewerCommand::kVolumeDown) loudness_.Down();
      if (command == ViewerCommand::kVolumeUp) loudness_.Up();
      // Set while the lock is held, so the loudness sent and the one stored cannot come from
      // different key presses.
      music::SetLoudness(loudness_.Percent());
      return;
    }
    case ViewerCommand::kScreenshot:
    case ViewerCommand::kFullScreen:
      return;  // the output's own
  }
}

void ProgramRunner::RequestStop(int signal) {
  if (signal != 0) {
    int none = 0;
    // Succeeds only while no signal is stored, so a later one does not change the exit code.
    signal_.compare_exchange_strong(none, signal);
  }
  // Needed because a seek may be replacing machine_ at this moment.
  std::lock_guard lock(commands_);
  stop_requested_ = true;
  machine_->PowerOff();
}

void ProgramRunner::Stop() {
  RequestStop();
  if (program_.joinable()) program_.join();
  StopWatching();
}

int ProgramRunner::ExitCode() const {
  // A program that ended by itself keeps its own code even if a signal came in. Otherwise SIGINT,
  // 2, gives 130 and SIGTERM, 15, gives 143.
  if (!switched_off_) return exit_code_;
  const int signal = signal_.load();
  return signal != 0 ? 128 + signal : 0;
}

std::string CommandNote(ViewerCommand command, const ProgramRunner& runner) {
  switch (command) {
    case ViewerCommand::kMute:
    case ViewerCommand::kVolumeDown:
    case ViewerCommand::kVolumeUp:
      return runner.Loudness().Text();
    default:
      return "";
  }
}

void ProgramRunner::WatchSignals() {
  // Does nothing when a descriptor could not be had or a watcher already runs.
  if (!stop_signals_.ok() || !stop_watching_.ok() || watcher_.joinable()) return;
  watcher_ = std::thread([this] {
    for (;;) {
      // Waits without a time limit; the second descriptor is there so that StopWatching() can end
      // the wait.
      pollfd fds[2] = {{stop_signals_.fd(), POLLIN, 0}, {stop_watching_.fd(), POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      for (const int signal : stop_signals_.Take()) RequestStop(signal);
    }
  });
}

void ProgramRunner::StopWatching() {
  // Makes repeated calls harmless, as from Stop() and then the destructor.
  if (!watcher_.joinable()) return;
  // Must come before the join, which would otherwise wait on a thread asleep in poll().
  stop_watching_.Notify();
  watcher_.join();
}

}  // namespace host
