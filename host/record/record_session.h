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
#include "music/sample_sink.h"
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

// Where the kit's sound goes during a recording: the session's kit is set up to send it here
// (RecordingSession), and the recorder takes it from here once it is made.
class RecordSound final : public music::SampleSink {
 public:
  void Attach(music::SampleSink* to) { to_ = to; }
  void OnSamples(int64_t first_frame, const int16_t* stereo, size_t frames) override {
    if (to_ != nullptr) to_->OnSamples(first_frame, stereo, frames);
  }

 private:
  music::SampleSink* to_ = nullptr;
};

// The rate the kit mixes a recording's sound at: the one asked for, else 48 kHz for a video
// (mixed at that rate rather than resampled) and the kit's own for the rest.
int RecordSoundRate(const RecordJob& job);

// The program's exit code, or 1 after a recording error, reported as one line on `errors`.
// `runner` holds the session made for the recording (RecordingSession: in virtual time, its
// sound to `sound`), not yet started; `song` is the sound kit's setup as it was before, whose
// song the recording walks to know its length and which the kit is given back at the end. A
// program that fails leaves no recording; one stopped from outside (a signal) leaves what was
// written so far, finished, and says so in one line. A recording that ends by itself before the
// presentation does (the song starts over, the time limit) is whole, and one line says why; if
// the song starts over before anything was recorded, that is an error. The runner is made
// before anything else starts a thread (ffmpeg), so that it alone takes Ctrl+C and SIGTERM.
int RunRecording(ProgramRunner& runner, const RecordJob& job, RecordSound& sound,
                 const music::KitOptions& song, std::ostream& errors,
                 const BeforeRun& before_run = {});

}  // namespace host
