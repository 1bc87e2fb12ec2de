#pragma once
// A clock the host brings for the machine's real time (the browser's, whose sleeps hand the
// thread back to the page's event loop), which stands still while the viewer pauses.
#include <functional>
#include <memory>

#include "platform/clock.h"

namespace host {

class HostClock : public platform::Clock {
 public:
  virtual void Pause() = 0;
  virtual void Resume() = 0;
};

// Makes the host's clock, counting on from `from` (where a replay in virtual time stands).
using HostClockMaker = std::function<std::unique_ptr<HostClock>(platform::Ticks from)>;

}  // namespace host
