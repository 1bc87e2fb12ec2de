#include "host/record/outputs/output_table.h"

#include <cmath>

#include "host/record/outputs/folder_output.h"
#include "host/record/outputs/video_output.h"
#include "host/record/outputs/wav_output.h"
#include "platform/clock.h"

namespace host {
namespace {

constexpr double kSoundBytesPerSecond = 44'100 * 4;
constexpr double kPngBytes = 7'300;
constexpr double kVideoBytesPerSecond = 720'000;  // x264 at 640 x 400
constexpr double kVideoPixels = 640 * 400;

std::unique_ptr<RecordOutput> Folder(const RecordTarget& target, const OutputSettings& settings) {
  return std::make_unique<FolderOutput>(target.path, settings.replace, settings.length);
}

std::unique_ptr<RecordOutput> Wav(const RecordTarget& target, const OutputSettings& settings) {
  return std::make_unique<WavOutput>(target.path, settings.replace, settings.length);
}

std::unique_ptr<RecordOutput> Video(const RecordTarget& target, const OutputSettings& settings) {
  return std::make_unique<VideoOutput>(target, settings);
}

// A PNG of 7.3 kB a refresh and the sound.
double FolderRate(FrameSize) {
  return kSoundBytesPerSecond + kPngBytes * platform::kTicksPerSecond / platform::kTicksPerRefresh;
}

double WavRate(FrameSize) {
  return kSoundBytesPerSecond;
}

// x264 grows with the 0.7th power of the pixels.
double VideoRate(FrameSize size) {
  return kVideoBytesPerSecond * std::pow(size.width * size.height / kVideoPixels, 0.7);
}

// VP9 at the real-time settings the video output uses makes files about twice as large.
double WebmRate(FrameSize size) {
  return 2 * VideoRate(size);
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
