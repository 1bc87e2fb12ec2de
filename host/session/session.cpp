#include "host/session/session.h"

#include <algorithm>

#include "core/driver.h"
#include "host/gentle/gentle_display_stage.h"
#include "host/session/presentation_tags.h"
#include "music/kit_error.h"

namespace host {

namespace {

// Unpaced in virtual time, the presentation's frames cost what they write to video memory.
platform::MachineConfig ForThePresentation(platform::MachineConfig config) {
  if (!config.frame_writes) config.frame_writes = RunningFrameWrites;
  return config;
}

// The native hold: the machine waits at its next access, and the song holds in the kit's sound
// output. (The page holds its sound in its own output, its worklet.)
void MachineHold(platform::Machine& machine, bool paused) {
  if (paused) {
    machine.Pause();
    music::HoldSong(true);
  } else {
    music::HoldSong(false);
    machine.Resume();
  }
}

}  // namespace

Session::Session(const SessionSettings& settings, HoldClock hold_clock)
    : config_(ForThePresentation(settings.machine)),
      hold_clock_(hold_clock ? std::move(hold_clock) : MachineHold),
      display_(PresentationTagsAt),
      gate_(
          display_,
          [](platform::Ticks t) {
            const RefreshTags tags = PresentationTagsAt(t);
            return ReplayGate::SongPlace{tags.position, tags.loops};
          },
          [this] { ReplayArrived(); }),
      machine_(std::make_unique<platform::Machine>(config_)) {
  if (settings.kit) music::ConfigureKit(*settings.kit);
  machine_->AddSink(&gate_);
  // Before every output, so that none shows a flash the rules do not allow.
  if (settings.gentle || settings.gentle_switch) {
    gentle_ = std::make_unique<gentle::GentleDisplayStage>();
    gentle_->SetOn(settings.gentle);
    if (settings.gentle_from) gentle_->SeeFrom(*settings.gentle_from);
    display_.AddStage(gentle_.get());
  }
  display_.AddOutput(&shown_);
  if (settings.start) StartAt(*settings.start);
}

Session::~Session() = default;

void Session::StartAt(int position) {
  std::lock_guard lock(commands_);
  ReplaceMachine(PositionInPresentation(position));
}

int Session::RunToTheEnd() {
  int code = 0;
  for (;;) {
    code = RunProgram();
    std::lock_guard lock(commands_);
    if (!restart_ || stop_requested_) break;
    restart_ = false;
    ReplaceMachine(target_);
  }
  done_ = true;
  return code;
}

int Session::RunProgram() {
  platform::MachineScope scope(*machine_);
  switched_off_ = false;
  try {
    return DemoProgram();
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  } catch (const platform::SwitchedOff&) {
    music::AbandonKit();  // the sound stops now, not at the process's end
    switched_off_ = true;
    return 0;
  } catch (const music::KitError& error) {
    // A kit failure outside the presentation's own calls ends the program as theirs do.
    try {
      music::EndWithError(error.text);
    } catch (const platform::ProgramExit& exit) {
      return exit.code;
    } catch (const platform::SwitchedOff&) {
      return 1;  // stopped while saying so: the failure still counts
    }
  }
}

void Session::ReplaceMachine(int target) {
  platform::MachineConfig config = config_;
  // A viewer's run goes on in real time once there; a recording or a test stays in virtual time.
  config.replaying = !config.virtual_time;
  auto machine = std::make_unique<platform::Machine>(config);
  machine->SetConsole(&machine_->Console());
  machine->AddSink(&gate_);
  machine_ = std::move(machine);
  target_ = target;
  seeking_ = true;
  if (step_to_ >= 0)
    gate_.CloseUntilRefresh(step_to_);
  else
    gate_.Close(target);
}

void Session::ReplayArrived() {
  {
    std::lock_guard lock(commands_);
    if (restart_) return;  // another seek is on its way; this machine is about to go
    seeking_ = false;
    step_to_ = -1;
    ++arrivals_;
    unreached_ = gate_.fell_short() ? target_ : -1;
    if (machine_->Replaying()) machine_->GoRealTime();
    if (paused_) ApplyPause();
  }
  if (on_arrival_) on_arrival_();
}

void Session::TogglePause() {
  std::lock_guard lock(commands_);
  paused_ = !paused_;
  if (!seeking_ && !done_) ApplyPause();  // else when the replay arrives
}

void Session::SetGentle(bool on) {
  if (gentle_) gentle_->SetOn(on);
}

int64_t Session::Calmed() const {
  if (!gentle_) return 0;
  const gentle::GentleStage::Counts& counts = gentle_->counts();
  return counts.palette + counts.held + counts.repeated;
}

void Session::SetPaused(bool paused) {
  std::lock_guard lock(commands_);
  if (paused_ == paused) return;
  paused_ = paused;
  if (!seeking_ && !done_) ApplyPause();
}

void Session::ApplyPause() {
  hold_clock_(*machine_, paused_);
}

void Session::Seek(int position) {
  std::lock_guard lock(commands_);
  SeekLocked(position);
}

void Session::SeekBy(int delta) {
  std::lock_guard lock(commands_);
  SeekLocked((seeking_ ? target_ : Here().position) + delta);
}

void Session::SeekBack() {
  std::lock_guard lock(commands_);
  if (seeking_ && step_to_ < 0) return SeekLocked(target_ - 1);
  const WhereShown here = Here();
  SeekLocked(PreviousTarget(here.position, platform::ToSeconds(IntoPosition(here))));
}

void Session::StepBy(int delta) {
  std::lock_guard lock(commands_);
  if (stop_requested_ || done_ || !paused_ || (seeking_ && step_to_ < 0)) return;
  const int64_t from = step_to_ >= 0 ? step_to_ : shown_.number.load();
  if (from < 0) return;
  step_to_ = std::max<int64_t>(0, from + delta);
  target_ = shown_.position.load();
  ReplayLocked();
}

ViewerLoudness Session::Loudness() const {
  std::lock_guard lock(commands_);
  return loudness_;
}

void Session::ReplayLocked() {
  seeking_ = true;
  restart_ = true;
  machine_->PowerOff();  // the program's run replays on a new machine
}

void Session::SeekLocked(int position) {
  if (stop_requested_ || done_) return;
  step_to_ = -1;
  target_ = PositionInPresentation(position);
  ReplayLocked();
}

ViewerStatus Session::Status() const {
  std::lock_guard lock(commands_);
  ViewerStatus status;
  status.paused = paused_;
  // A step's replay is too short to be told: the line stays as it was until it lands.
  status.seeking = seeking_ && step_to_ < 0;
  status.target = target_;
  const WhereShown here = Here();
  status.position = here.position;
  status.row = here.row;
  status.arrivals = arrivals_;
  status.unreached = unreached_;
  status.scene = here.scene;
  status.refresh = here.refresh;
  status.elapsed = here.time;
  status.into_position = IntoPosition(here);
  return status;
}

WhereShown Session::Here() const {
  if (const std::optional<WhereShown> presented = presented_.Last()) return *presented;
  return {shown_.number.load(), shown_.time.load(), shown_.position.load(), shown_.row.load(),
          shown_.scene.load()};
}

platform::Ticks Session::IntoPosition(const WhereShown& here) const {
  if (const std::optional<platform::Ticks> began = gate_.PositionBegan(here.position))
    return here.time - *began;
  return here.time - shown_.position_since.load();
}

void Session::Command(ViewerCommand command) {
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
      music::SetLoudness(loudness_.Percent());
      return;
    }
    case ViewerCommand::kScreenshot:
    case ViewerCommand::kFullScreen:
    case ViewerCommand::kInside:
      return;  // the output's own
  }
}

std::string CommandNote(ViewerCommand command, const Session& session) {
  switch (command) {
    case ViewerCommand::kMute:
    case ViewerCommand::kVolumeDown:
    case ViewerCommand::kVolumeUp:
      return session.Loudness().Text();
    default:
      return "";
  }
}

void Session::RequestStop() {
  std::lock_guard lock(commands_);
  stop_requested_ = true;
  machine_->PowerOff();
}

bool Session::StopRequested() const {
  std::lock_guard lock(commands_);
  return stop_requested_;
}

std::string Session::Note(ViewerCommand command) const {
  return CommandNote(command, *this);
}

}  // namespace host
