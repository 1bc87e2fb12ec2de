#include "host/record.h"

#include <unistd.h>

#include <iostream>

#include "host/record_session.h"
#include "host/run_program.h"
#include "host/stop_signals.h"

namespace host {

int Record(const Options& options, platform::MachineConfig config, const music::KitOptions& kit) {
  // Before ffmpeg starts: it inherits the mask, so Ctrl+C reaches this program alone, which then
  // finishes the files with ffmpeg's help.
  StopSignals signals;
  RecordJob job;
  job.path = options.record;
  job.range = {options.record_from, options.record_to};
  job.size = options.record_size;
  job.overwrite = options.overwrite;
  job.show_progress = isatty(STDERR_FILENO) != 0;
  return RunRecording(
      job, config, kit,
      [&signals](platform::Machine& machine) {
        TagRefreshes(machine);
        if (signals.ok()) signals.Watch([&machine](int) { machine.PowerOff(); });
        const ProgramResult result = RunProgram(machine);
        signals.Unwatch();  // the machine is not to be touched after this
        return result.switched_off && signals.First() != 0 ? ExitCodeOfSignal(signals.First())
                                                           : result.exit_code;
      },
      std::cerr);
}

}  // namespace host
