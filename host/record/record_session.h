#pragma once
// One recording from start to end: the output chosen from the path, the presentation run in
// virtual time with the kit's sound taken sample by sample, and the output made final only
// when everything went well.
#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "host/record/record_room.h"
#include "host/record/recorder.h"
#include "host/runner/program_runner.h"
#include "host/session/session.h"
#include "music/kit_options.h"
#include "platform/machine.h"

namespace host {

struct RecordJob {
  std::string path;
  PositionRange range;
  std::string size;           // video WxH; empty for the default
  std::string quality;        // video: "lossless", "high" or "normal"; empty for the default
  int frames_per_second = 0;  // a video or folder: 60, 50 or 30; 0 for one per refresh
  int sound_rate = 0;         // 44100 or 48000; 0: 48 kHz for a video, 44.1 kHz otherwise
  bool overwrite = false;
  bool inside = false;  // a folder or a video: the inside view beside the picture
  std::string ffmpeg = "ffmpeg";  // found on PATH unless it holds a slash
  bool show_progress = false;
  std::optional<double> seconds;                // the most to record
  FreeSpace free_space = FreeSpaceOf;           // what the destination has room for
  std::chrono::milliseconds stall_limit{5000};  // when a silent ffmpeg has hung
};

// Called once the recording's outputs are on the runner, just before the program starts (a
// test or a benchmark adds a sink of its own).
using BeforeRun = std::function<void(ProgramRunner&)>;

// The program's exit code, or 1 after a recording error, reported as one line on `errors`.
// `session` holds what every output honours (gentle, the pacing); `kit` is the sound kit's setup;
// the recording takes its sound and leaves it as it was. A program that fails leaves no recording;
// one stopped from outside (a signal) leaves what was written so far, finished, and says so in one
// line. A recording that ends by itself before the presentation does (the song starts over, the
// time limit) is whole, and one line says why; if the song starts over before anything was
// recorded, that is an error. The runner is made here, before anything else starts a thread
// (ffmpeg), so that it alone takes Ctrl+C and SIGTERM.
int RunRecording(const RecordJob& job, SessionSettings session, music::KitOptions kit,
                 std::ostream& errors, const BeforeRun& before_run = {});

}  // namespace host
