#include "host/record.h"

#include <unistd.h>

#include <iostream>

#include "host/record_session.h"
#include "host/run_program.h"
#include "music/kit_options.h"

namespace host {

int Record(const Options& options, platform::MachineConfig config) {
  // The kit as main sets it up, apart from the sound output, which the recording replaces.
  music::KitOptions kit;
  kit.song_path = options.song;
  if (*music::kInstalledDataDir != '\0') kit.song_search_path.push_back(music::kInstalledDataDir);

  RecordJob job;
  job.path = options.record;
  job.range = {options.record_from, options.record_to};
  job.size = options.record_size;
  job.overwrite = options.overwrite;
  job.show_progress = isatty(STDERR_FILENO) != 0;
  return RunRecording(
      job, config, kit,
      [](platform::Machine& machine) {
        TagRefreshes(machine);
        return RunProgram(machine).exit_code;
      },
      std::cerr);
}

}  // namespace host
