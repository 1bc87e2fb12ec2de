#pragma once
// One recording from start to end: the output chosen from the path, the presentation run in
// virtual time with the kit's sound taken sample by sample, and the output made final only
// when everything went well.
#include <functional>
#include <iosfwd>
#include <string>

#include "host/recorder.h"
#include "music/kit_options.h"
#include "platform/machine.h"

namespace host {

struct RecordJob {
  std::string path;
  PositionRange range;
  std::string size;  // video WxH; empty for the default
  bool overwrite = false;
  std::string ffmpeg = "ffmpeg";  // found on PATH unless it holds a slash
  bool show_progress = false;
};

// Runs the program on the machine it is given and returns its exit code.
using ProgramRun = std::function<int(platform::Machine&)>;

// The program's exit code, or 1 after a recording error, reported as one line on `errors`.
// `kit` is the sound kit's setup; the recording takes its sound and leaves it as it was. A
// program that fails leaves no recording; one whose machine is powered off from outside (a
// signal) leaves what was written so far, finished, and says so in one line.
int RunRecording(const RecordJob& job, platform::MachineConfig config, music::KitOptions kit,
                 const ProgramRun& run, std::ostream& errors);

}  // namespace host
