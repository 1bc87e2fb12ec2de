#include "host/record/outputs/output_table.h"

#include "host/display/geometry.h"
#include "host/record/outputs/folder_output.h"
#include "host/record/outputs/frame_rate_output.h"
#include "host/record/outputs/video_output.h"
#include "host/record/outputs/wav_output.h"
#include "host/record/record_error.h"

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

// WebM keeps times in milliseconds, which a frame of 1/70.086 s does not fall on, and its shape
// in whole display pixels: its frames come 60 a second unless asked otherwise, and its pixels are
// square, 640 x 480 unless another 4:3 size is asked for.
void WebmRules(bool size_given, OutputSettings& settings) {
  if (settings.frames_per_second == 0) settings.frames_per_second = 60;
  if (!size_given) settings.size = {640, 480};
  if (settings.size.width * kAspectHeight != settings.size.height * kAspectWidth) {
    throw BadRecordValue(
        "a WebM video is 4:3 with square pixels: give --record-size 640x480, "
        "1440x1080 or another 4:3 size");
  }
}

constexpr OutputFormat kFormats[] = {
    {"/", RecordKind::kFolder, "", Folder},
    {".wav", RecordKind::kWav, "", Wav},
    {".mp4", RecordKind::kVideo, "mp4", Video},
    {".mkv", RecordKind::kVideo, "matroska", Video},
    {".webm", RecordKind::kVideo, "webm", Video, WebmRules},
};

}  // namespace

std::span<const OutputFormat> OutputFormats() {
  return kFormats;
}

}  // namespace host
