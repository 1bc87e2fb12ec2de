#include "host/run_program.h"

#include "core/driver.h"
#include "music/kit_options.h"

namespace host {

ProgramResult RunProgram(platform::Machine& machine) {
  platform::MachineScope scope(machine);
  try {
    return {DemoProgram(), false};
  } catch (const platform::ProgramExit& exit) {
    return {exit.code, false};
  } catch (const platform::SwitchedOff&) {
    music::AbandonKit();  // the sound stops now, not at the process's end
    return {0, true};
  }
}

void TagRefreshes(platform::Machine& machine) {
  machine.SetTagSource([](platform::Ticks t) {
    const music::SongPair pair = music::PairAt(t);
    return platform::RefreshTags{pair.position, pair.row, RunningStepName()};
  });
}

}  // namespace host
