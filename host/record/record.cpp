#include "host/record/record.h"

#include <unistd.h>

#include <iostream>

#include "host/record/record_session.h"

namespace host {

int Record(const Options& options, platform::MachineConfig config, const music::KitOptions& kit) {
  RecordJob job;
  job.path = options.record;
  job.range = {options.record_from, options.record_to};
  job.seconds = options.record_seconds;
  job.size = options.record_size;
  job.quality = options.record_quality;
  job.frames_per_second = options.record_fps;
  job.sound_rate = options.record_audio_rate;
  job.overwrite = options.overwrite;
  job.gentle = options.gentle;
  job.show_progress = isatty(STDERR_FILENO) != 0;
  return RunRecording(job, config, kit, std::cerr);
}

}  // namespace host
