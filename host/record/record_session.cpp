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
#include "host/record/expected_recording.h"
#include "host/record/outputs/output_table.h"
#include "host/record/record_end.h"
#include "host/record/record_error.h"
#include "host/record/record_progress.h"
#include "host/record/record_target.h"
#include "host/record/record_writable.h"
#include "host/runner/stop_signals.h"
#include "host/viewer/status_line.h"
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

// A stop signal that came before the runner watches for them (the runner blocks them, so they
// wait): the signal, or 0.
int StopSignalPending() {
  return PendingStopSignal();
}

// What is to be recorded, checked before anything is written.
struct Destination {
  RecordTarget target;
  OutputSettings settings;
};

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
  settings.sound_rate = RecordSoundRate(job);
  if (target.format->settle) target.format->settle(!job.size.empty(), settings);
  settings.replace = job.overwrite;
  settings.ffmpeg = job.ffmpeg;
  settings.watch.stall_limit = job.stall_limit;
  if (job.inside && target.kind == RecordKind::kWav)
    throw BadRecordValue(
        "--record-inside shows the view beside the picture: record a folder or a video");
  CheckNotOverwriting(target, job.overwrite);
  CheckWritable(target);
  return {target, settings};
}

// Gives the kit back its setup from before the recording, however the run ends.
class KitGivenBack {
 public:
  explicit KitGivenBack(const music::KitOptions& kit) : kit_(kit) {}
  ~KitGivenBack() { music::ConfigureKit(kit_); }
  KitGivenBack(const KitGivenBack&) = delete;
  KitGivenBack& operator=(const KitGivenBack&) = delete;

 private:
  const music::KitOptions& kit_;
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
  return "wrote " + path + ": " + MinutesSeconds(refreshes * platform::kTicksPerRefresh) + " (" +
         std::to_string(refreshes) + " refreshes), " + SizeText(BytesOf(path));
}

}  // namespace

int RecordSoundRate(const RecordJob& job) {
  if (job.sound_rate != 0) return job.sound_rate;
  try {
    return ParseRecordTarget(job.path).kind == RecordKind::kVideo ? kVideoSoundRate
                                                                  : music::kMixRate;
  } catch (const RecordError&) {
    return music::kMixRate;  // no recording: the run says why
  }
}

int RunRecording(ProgramRunner& runner, const RecordJob& job, RecordSound& sound,
                 const music::KitOptions& song, std::ostream& errors, const BeforeRun& before_run) {
  const KitGivenBack given_back(song);
  int finishing_signal = 0;  // a stop that came while the video was being finished
  try {
    Destination destination = CheckDestination(job);
    destination.settings.watch.stop_requested = [&runner] { return runner.StopRequested(); };
    // A stop while the video is finished after the run: its parts are whole, so the first lets
    // ffmpeg finish (still within its stall limit), and a second ends it at once.
    destination.settings.watch.stop_while_finishing = [&](int signal) {
      if (runner.StopRequested() || finishing_signal != 0) return false;
      finishing_signal = signal;
      errors << "vilkuset: stopped; finishing " << job.path
             << " first (stop again to end at once)\n";
      return true;
    };
    if (job.inside) destination.settings.inside = ReadSongInside(song);
    std::optional<platform::Ticks> limit;
    if (job.seconds) limit = platform::FromSeconds(*job.seconds);
    const std::optional<SongPass> pass =
        WalkFirstPass(song, [] { return StopSignalPending() != 0; });
    if (const int signal = StopSignalPending()) {
      errors << "vilkuset: stopped; nothing recorded\n";
      return 128 + signal;
    }
    const std::optional<ExpectedRecording> expected =
        pass ? ExpectRecording(*pass, job.range, limit) : std::nullopt;
    if (expected) {
      destination.settings.length = expected->written;
      CheckRoom(destination.target,
                EstimatedBytes(destination.target, destination.settings, *pass,
                               expected->run - expected->written, expected->run),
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
    sound.Attach(&recorder);
    runner.Run();
    sound.Attach(nullptr);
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
    if (finishing_signal != 0) {
      errors << "vilkuset: stopped; " << job.path << " was finished first and holds the whole "
             << "recording\n";
      return 128 + finishing_signal;
    }
    return 0;
  } catch (const BadRecordValue& e) {
    errors << "vilkuset: " << e.what() << '\n';
    return 2;
  } catch (const RecordError& e) {
    errors << "vilkuset: " << e.what() << '\n';
    return finishing_signal != 0 ? 128 + finishing_signal : 1;
  }
}

}  // namespace host
