#include "host/web/page_runner.h"

#include <algorithm>

#include "core/driver.h"
#include "host/app/presentation_tags.h"
#include "music/kit_options.h"
#include "scenes/scenes.h"

namespace host::web {

PageRunner::PageRunner(const platform::MachineConfig& config)
    : config_(config),
      display_(PresentationTagsAt),
      gate_(
          display_, [](platform::Ticks t) { return PresentationTagsAt(t).position; },
          [this] { ReplayArrived(); }) {
  if (!config_.virtual_time) {
    config_.clock = [this](platform::Ticks from) -> std::unique_ptr<platform::Clock> {
      return MakeClock(from);
    };
  }
  machine_ = std::make_unique<platform::Machine>(config_);
  machine_->AddSink(&gate_);
  display_.AddOutput(&shown_);
}

std::unique_ptr<BrowserClock> PageRunner::MakeClock(platform::Ticks from) {
  auto clock = std::make_unique<BrowserClock>(from);
  if (paused_) clock->Pause();
  clock_ = clock.get();
  return clock;
}

void PageRunner::StartAt(int position) {
  ReplaceMachine(std::clamp<int>(position, 0, kLastPosition));
}

int PageRunner::Run() {
  for (;;) {
    const int code = RunProgram();
    if (!restart_ || stop_requested_) return code;
    restart_ = false;
    ReplaceMachine(target_);
  }
}

int PageRunner::RunProgram() {
  platform::MachineScope scope(*machine_);
  switched_off_ = false;
  try {
    return DemoProgram();
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  } catch (const platform::SwitchedOff&) {
    music::AbandonKit();  // the sound stops now
    switched_off_ = true;
    return 0;
  }
}

void PageRunner::ReplaceMachine(int target) {
  platform::MachineConfig config = config_;
  // A viewer's run goes on in real time once there; the page's exact mode stays in virtual time.
  config.replaying = !config.virtual_time;
  auto machine = std::make_unique<platform::Machine>(config);
  machine->SetConsole(&machine_->Console());
  machine->AddSink(&gate_);
  clock_ = nullptr;  // the old machine's, going with it
  machine_ = std::move(machine);
  target_ = target;
  seeking_ = true;
  gate_.Close(target);
}

void PageRunner::ReplayArrived() {
  if (restart_) return;  // another seek is on its way; this machine is about to go
  seeking_ = false;
  ++arrivals_;
  // The page's clock from here, standing still if the page is paused.
  if (machine_->Replaying()) machine_->GoRealTime();
  if (on_arrival_) on_arrival_();
}

void PageRunner::SetPaused(bool paused) {
  paused_ = paused;
  if (clock_ == nullptr) return;  // virtual time, or a replay: its clock is made paused
  if (paused) {
    clock_->Pause();
  } else {
    clock_->Resume();
  }
}

void PageRunner::Seek(int position) {
  if (stop_requested_) return;
  target_ = std::clamp<int>(position, 0, kLastPosition);
  seeking_ = true;
  restart_ = true;
  machine_->PowerOff();  // Run() replays on a new machine
}

void PageRunner::SeekBy(int delta) {
  Seek((seeking_ ? target_ : shown_.position.load()) + delta);
}

void PageRunner::RequestStop() {
  stop_requested_ = true;
  machine_->PowerOff();
}

ViewerStatus PageRunner::Status() const {
  return {paused_, seeking_, target_, shown_.position.load(), shown_.row.load(), arrivals_};
}

}  // namespace host::web
