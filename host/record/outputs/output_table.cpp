#include "host/record/outputs/output_table.h"

#include "host/record/outputs/folder_output.h"
#include "host/record/outputs/frame_rate_output.h"
#include "host/record/outputs/video_output.h"
#include "host/record/outputs/wav_output.h"

namespace host {
namespace {

// At another frame rate, the frames sampled at that rate pass on, each once.
std::unique_ptr<RecordOutput> AtFrameRate(std::unique_ptr<RecordOutput> output,
                                          const OutputSettings& settings) {
  if (settings.frames_per_second == 0) return output;
  return std::make_unique<FrameRateOutput>(std::move(output), settings.frames_per_second);
}

// At another frame rate, each PNG keeps its refresh's number and timeline line.
std::unique_ptr<RecordOutput> Folder(const RecordTarget& target, const OutputSettings& settings) {
  return AtFrameRate(
      std::make_unique<FolderOutput>(target.path, settings.replace, settings.sound_rate,
                                     settings.length, settings.inside),
      settings);
}

std::unique_ptr<RecordOutput> Wav(const RecordTarget& target, const OutputSettings& settings) {
  return std::make_unique<WavOutput>(target.path, settings.replace, settings.sound_rate,
                                     settings.length);
}

std::unique_ptr<RecordOutput> Video(const RecordTarget& target, const OutputSettings& settings) {
  return AtFrameRate(std::make_unique<VideoOutput>(target, settings, settings.sound_rate),
                     settings);
}

constexpr OutputFormat kFormats[] = {
    {"/", RecordKind::kFolder, "", Folder},       {".wav", RecordKind::kWav, "", Wav},
    {".mp4", RecordKind::kVideo, "mp4", Video},   {".mkv", RecordKind::kVideo, "matroska", Video},
    {".webm", RecordKind::kVideo, "webm", Video},
};

}  // namespace

std::span<const OutputFormat> OutputFormats() {
  return kFormats;
}

}  // namespace host
