#pragma once
// A session on the calling thread, in real time on a clock the host brings: the browser page's
// runner. The machine's waits sleep through the host's clock (the page's event loop), during
// which the host takes the viewer's commands; there are no stop signals, only the host's stop.
// A pause stands the host's clock still (also one made later, by a seek); the host holds its
// sound output with it.
#include "host/session/host_clock.h"
#include "host/session/session.h"

namespace host {

// Made before the session, whose first machine may ask for its clock at once.
struct HostClockHolder {
  HostClockMaker make_clock;
  HostClock* clock = nullptr;  // the machine's, once in real time
};

class ClockedSession final : private HostClockHolder, public Session {
 public:
  // In virtual time (settings.machine.virtual_time) no host clock is made.
  ClockedSession(SessionSettings settings, HostClockMaker maker);

  // Runs the program to its end and gives its exit code (0 when stopped).
  int Run() { return RunToTheEnd(); }

 private:
  static SessionSettings OnTheClock(SessionSettings settings, ClockedSession* self);
  std::unique_ptr<platform::Clock> MakeClock(platform::Ticks from);
  void Hold(bool paused);
};

}  // namespace host
