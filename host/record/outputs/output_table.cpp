#include "host/record/outputs/output_table.h"

#include <cmath>

#include "host/record/outputs/folder_output.h"
#include "host/record/outputs/frame_rate_output.h"
#include "host/record/outputs/video_output.h"
#include "host/record/outputs/wav_output.h"
#include "platform/clock.h"

namespace host {
namespace {

// Four bytes a sample frame: 16-bit stereo.
double SoundBytesPerSecond(const OutputSettings& settings) {
  return 4.0 * settings.sound_rate;
}

constexpr double kPngBytes = 7'300;
constexpr double kVideoBytesPerSecond = 720'000;  // x264 at 640 x 400
constexpr double kVideoPixels = 640 * 400;
constexpr double kLosslessTimes = 8;  // 4.4 to 9.4 MB a second at 640 x 400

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

// A PNG of 7.3 kB a refresh and the sound.
double FolderRate(const OutputSettings& settings) {
  return SoundBytesPerSecond(settings) +
         kPngBytes * platform::kTicksPerSecond / platform::kTicksPerRefresh;
}

double WavRate(const OutputSettings& settings) {
  return SoundBytesPerSecond(settings);
}

// x264 grows with the 0.7th power of the pixels; `high` (a slower preset) comes out a little
// smaller than `normal`, lossless (FFV1 or x264 at qp 0) up to eight times as large. Fewer
// frames a second save less than their share, so the estimate keeps the refresh rate's.
double VideoRate(const OutputSettings& settings) {
  const FrameSize size = settings.size;
  const double lossless = settings.quality == VideoQuality::kLossless ? kLosslessTimes : 1;
  return lossless * kVideoBytesPerSecond * std::pow(size.width * size.height / kVideoPixels, 0.7);
}

// VP9 at the real-time settings the video output uses makes files about twice as large.
double WebmRate(const OutputSettings& settings) {
  return 2 * VideoRate(settings);
}

constexpr OutputFormat kFormats[] = {
    {"/", RecordKind::kFolder, "", Folder, FolderRate},
    {".wav", RecordKind::kWav, "", Wav, WavRate},
    {".mp4", RecordKind::kVideo, "mp4", Video, VideoRate},
    {".mkv", RecordKind::kVideo, "matroska", Video, VideoRate},
    {".webm", RecordKind::kVideo, "webm", Video, WebmRate},
};

}  // namespace

std::span<const OutputFormat> OutputFormats() {
  return kFormats;
}

}  // namespace host
