#include "host/session/clocked_session.h"

namespace host {

SessionSettings ClockedSession::OnTheClock(SessionSettings settings, ClockedSession* self) {
  if (!settings.machine.virtual_time) {
    settings.machine.clock = [self](platform::Ticks from) { return self->MakeClock(from); };
  }
  return settings;
}

ClockedSession::ClockedSession(SessionSettings settings, HostClockMaker maker)
    : HostClockHolder{std::move(maker)},
      Session(OnTheClock(std::move(settings), this),
              [this](platform::Machine&, bool paused) { Hold(paused); }) {}

std::unique_ptr<platform::Clock> ClockedSession::MakeClock(platform::Ticks from) {
  // Made as a replay goes real time, with the viewer's commands held: paused as the viewer is.
  std::unique_ptr<HostClock> made = make_clock(from);
  if (PausedNow()) made->Pause();
  clock = made.get();
  return made;
}

void ClockedSession::Hold(bool paused) {
  if (clock == nullptr) return;  // virtual time, or a replay: its clock is made paused
  if (paused) {
    clock->Pause();
  } else {
    clock->Resume();
  }
}

}  // namespace host
