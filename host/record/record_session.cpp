#include "host/record/record_session.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "host/display/geometry.h"
#include "host/inside/song_inside.h"
#include "host/record/outputs/output_table.h"
#include "host/record/presentation_length.h"
#include "host/record/record_end.h"
#include "host/record/record_error.h"
#include "host/record/record_progress.h"
#include "host/record/record_target.h"
#include "music/sample_sink.h"

namespace host {
namespace {

constexpr int kVideoSoundRate = 48'000;

void CheckRange(const PositionRange& range) {
  if ((range.from && *range.from < 0) || (range.to && *range.to < 0)) {
    throw BadRecordValue("song positions start at 0");
  }
  if (range.from && range.to && *range.from > *range.to) {
    throw BadRecordValue("--record-from is after --record-to");
  }
}

// Ctrl+C or SIGTERM that came before the runner watches for them (the runner blocks both, so
// they wait): the signal, or 0.
int StopSignalPending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return 0;
  for (const int signal : {SIGINT, SIGTERM})
    if (sigismember(&pending, signal) == 1) return signal;
  return 0;
}

// What is to be recorded, checked before anything is written.
struct Destination {
  RecordTarget target;
  OutputSettings settings;
};

// WebM keeps times in milliseconds, which a frame of 1/70.086 s does not fall on, and its shape
// in whole display pixels: its frames come 60 a second unless asked otherwise, and its pixels are
// square, 640 x 480 unless another 4:3 size is asked for.
void WebmSettings(const RecordJob& job, OutputSettings& settings) {
  if (settings.frames_per_second == 0) settings.frames_per_second = 60;
  if (job.size.empty()) settings.size = {640, 480};
  if (settings.size.width * kAspectHeight != settings.size.height * kAspectWidth) {
    throw BadRecordValue(
        "a WebM video is 4:3 with square pixels: give --record-size 640x480, "
        "1440x1080 or another 4:3 size");
  }
}

Destination CheckDestination(const RecordJob& job) {
  CheckRange(job.range);
  if (job.seconds && !(*job.seconds > 0 && std::isfinite(*job.seconds)))
    throw BadRecordValue("--record-seconds must be a number above 0");
  const RecordTarget target = ParseRecordTarget(job.path);
  if (job.frames_per_second != 0 && target.kind == RecordKind::kWav)
    throw BadRecordValue("--record-fps is for videos and folders");
  if (target.kind != RecordKind::kVideo) {
    if (!job.size.empty()) throw BadRecordValue("--record-size is for video files only");
    if (!job.quality.empty()) throw BadRecordValue("--record-quality is for video files only");
  }
  OutputSettings settings;
  settings.size = job.size.empty() ? FrameSize{} : ParseFrameSize(job.size);
  if (!job.quality.empty()) settings.quality = ParseVideoQuality(job.quality);
  settings.frames_per_second = job.frames_per_second;
  // Video sound is 48 kHz; the kit mixes at that rate itself rather than have it resampled.
  settings.sound_rate = job.sound_rate != 0                 ? job.sound_rate
                        : target.kind == RecordKind::kVideo ? kVideoSoundRate
                                                            : music::kMixRate;
  if (target.container == "webm") WebmSettings(job, settings);
  settings.replace = job.overwrite;
  settings.ffmpeg = job.ffmpeg;
  settings.watch.stall_limit = job.stall_limit;
  if (job.inside && target.kind == RecordKind::kWav)
    throw BadRecordValue(
        "--record-inside shows the view beside the picture: record a folder or a video");
  CheckNotOverwriting(target, job.overwrite);
  return {target, settings};
}

// Takes the kit's sound for the length of a scope, then sets the kit up as it was.
class KitSetup {
 public:
  KitSetup(music::KitOptions kit, music::SampleSink* sink, int rate) : kit_(std::move(kit)) {
    music::KitOptions recording = kit_;
    recording.mix_rate = rate;
    recording.sound = music::SoundChoice::kNone;
    recording.host_device = {};
    recording.sample_sink = sink;
    music::ConfigureKit(recording);
  }
  ~KitSetup() { music::ConfigureKit(kit_); }
  KitSetup(const KitSetup&) = delete;
  KitSetup& operator=(const KitSetup&) = delete;

 private:
  music::KitOptions kit_;
};

// A run stopped from outside (a signal): what was written so far is made a whole recording, or
// removed when it cannot be; one line says which.
int FinishStopped(Recorder& recorder, const RecordJob& job, int code, std::ostream& errors) {
  try {
    recorder.Finish();
    errors << "vilkuset: stopped; " << job.path << " holds the " << recorder.RefreshesWritten()
           << " refreshes recorded so far\n";
  } catch (const RecordError& e) {
    errors << "vilkuset: stopped; nothing kept (" << e.what() << ")\n";
  }
  return code;
}

// How big a recording is on disk: the file, or every file in the folder.
uintmax_t BytesOf(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(path, error)) {
    const uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
  }
  uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(path, error)) {
    if (entry.is_regular_file(error)) total += entry.file_size(error);
  }
  return total;
}

std::string SizeText(uintmax_t bytes) {
  char text[32];
  if (bytes < 1'000'000)
    std::snprintf(text, sizeof text, "%ju KB", (bytes + 999) / 1000);
  else
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

// The line after the progress line: what was written, how long it plays and how big it is.
std::string WrittenLine(const std::string& path, int64_t refreshes) {
  return "wrote " + path + ": " + ClockTime(refreshes * platform::kTicksPerRefresh) + " (" +
         std::to_string(refreshes) + " refreshes), " + SizeText(BytesOf(path));
}

}  // namespace

int RunRecording(const RecordJob& asked, SessionSettings session, music::KitOptions kit,
                 std::ostream& errors, const BeforeRun& before_run) {
  // A recording runs from the start, unseen until its range: a start position begins the range
  // (a run that replays there shows the same). It takes the kit's sound for itself below.
  RecordJob job = asked;
  if (session.start && !job.range.from) job.range.from = session.start;
  session.start.reset();
  session.gentle_from = job.range.from;  // the stage counts what the recording shows
  session.kit.reset();
  session.machine.virtual_time = true;
  // Only a recording with pictures pays for the gentle stage: a WAV is the song alone. (A path
  // that names no recording is reported below.)
  try {
    if (ParseRecordTarget(job.path).kind == RecordKind::kWav) session.gentle = false;
  } catch (const RecordError&) {
  }
  ProgramRunner runner(session);
  try {
    Destination destination = CheckDestination(job);
    destination.settings.watch.stop_requested = [&runner] { return runner.StopRequested(); };
    if (job.inside) destination.settings.inside = ReadSongInside(kit);
    std::optional<platform::Ticks> limit;
    if (job.seconds) limit = platform::FromSeconds(*job.seconds);
    const std::optional<SongPass> pass =
        WalkFirstPass(kit, [] { return StopSignalPending() != 0; });
    if (const int signal = StopSignalPending()) {
      errors << "vilkuset: stopped; nothing recorded\n";
      return 128 + signal;
    }
    const std::optional<ExpectedRecording> expected =
        pass ? ExpectRecording(*pass, job.range, limit) : std::nullopt;
    if (expected) {
      destination.settings.length = expected->written;
      CheckRoom(destination.target,
                EstimatedBytes(destination.target, destination.settings, expected->written),
                job.free_space);
    }
    const std::unique_ptr<RecordOutput> output =
        destination.target.format->make(destination.target, destination.settings);
    Recorder recorder(*output, job.range, limit, runner.machine(), destination.settings.sound_rate);
    runner.display().AddOutput(&recorder);
    std::optional<RecordProgress> progress;
    if (job.show_progress) {
      progress.emplace(errors, expected ? std::optional(expected->run) : std::nullopt,
                       [&] { return recorder.RefreshesWritten(); });
      runner.display().AddOutput(&*progress);
    }
    if (before_run) before_run(runner);
    {
      KitSetup setup(kit, &recorder, destination.settings.sound_rate);
      runner.Run();
    }
    const int code = runner.ExitCode();
    if (progress) progress->Finish(code == 0 && !runner.Stopped());
    const RecordEnd end = recorder.Ended();
    if (runner.Stopped() && recorder.Error().empty() && end == RecordEnd::kNone)
      return FinishStopped(recorder, job, code, errors);
    // The program failed and its own line said why: nothing is left that could pass for a
    // recording of the presentation.
    if (code != 0) return code;
    if (end == RecordEnd::kStartedOver && recorder.RefreshesWritten() == 0)
      throw RecordError(NothingRecordedLine(recorder.EndedAt(), job.range));
    recorder.Finish();
    const std::string line =
        EndedLine(end, recorder.EndedAt(), recorder.RefreshesWritten() * platform::kTicksPerRefresh,
                  job.range);
    if (!line.empty()) errors << "vilkuset: " << line << '\n';
    if (progress)
      errors << "vilkuset: " << WrittenLine(job.path, recorder.RefreshesWritten()) << '\n';
    return 0;
  } catch (const BadRecordValue& e) {
    errors << "vilkuset: " << e.what() << '\n';
    return 2;
  } catch (const RecordError& e) {
    errors << "vilkuset: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace host
