#include "host/record/record_session.h"

#include <memory>
#include <optional>
#include <ostream>

#include "host/record/outputs/folder_output.h"
#include "host/record/outputs/video_output.h"
#include "host/record/outputs/wav_output.h"
#include "host/record/presentation_length.h"
#include "host/record/record_error.h"
#include "host/record/record_progress.h"
#include "host/record/record_target.h"

namespace host {
namespace {

void CheckRange(const PositionRange& range) {
  if ((range.from && *range.from < 0) || (range.to && *range.to < 0)) {
    throw RecordError("song positions start at 0");
  }
  if (range.from && range.to && *range.from > *range.to) {
    throw RecordError("--record-from is after --record-to");
  }
}

std::unique_ptr<RecordOutput> MakeOutput(const RecordJob& job) {
  CheckRange(job.range);
  const RecordTarget target = ParseRecordTarget(job.path);
  const bool video = target.kind == RecordKind::kVideo;
  if (!job.size.empty() && !video) throw RecordError("--record-size is for video files only");
  const FrameSize size = job.size.empty() ? FrameSize{} : ParseFrameSize(job.size);
  CheckNotOverwriting(target, job.overwrite);
  switch (target.kind) {
    case RecordKind::kFolder:
      return std::make_unique<FolderOutput>(target.path, job.overwrite);
    case RecordKind::kWav:
      return std::make_unique<WavOutput>(target.path);
    case RecordKind::kVideo:
      return std::make_unique<VideoOutput>(target, size, job.ffmpeg);
  }
  return nullptr;
}

// Takes the kit's sound for the length of a scope, then sets the kit up as it was.
class KitSetup {
 public:
  KitSetup(music::KitOptions kit, music::SampleSink* sink) : kit_(std::move(kit)) {
    music::KitOptions recording = kit_;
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

}  // namespace

int RunRecording(const RecordJob& job, platform::MachineConfig config, music::KitOptions kit,
                 std::ostream& errors, const BeforeRun& before_run) {
  config.virtual_time = true;
  ProgramRunner runner(config);
  try {
    const std::unique_ptr<RecordOutput> output = MakeOutput(job);
    Recorder recorder(*output, job.range, runner.machine());
    runner.display().AddOutput(&recorder);
    std::optional<RecordProgress> progress;
    if (job.show_progress) {
      progress.emplace(errors, SongTimeToEnd(kit), [&] { return recorder.RefreshesWritten(); });
      runner.display().AddOutput(&*progress);
    }
    if (before_run) before_run(runner);
    {
      KitSetup setup(kit, &recorder);
      runner.Run();
    }
    const int code = runner.ExitCode();
    if (progress) progress->Finish();
    if (runner.Stopped() && recorder.Error().empty() && !recorder.PassedRange())
      return FinishStopped(recorder, job, code, errors);
    // The program failed and its own line said why: nothing is left that could pass for a
    // recording of the presentation.
    if (code != 0) return code;
    recorder.Finish();
    return code;
  } catch (const RecordError& e) {
    errors << "vilkuset: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace host
