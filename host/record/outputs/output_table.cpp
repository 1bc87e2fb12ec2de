#include "host/record/outputs/output_table.h"

#include "host/record/outputs/folder_output.h"
#include "host/record/outputs/video_output.h"
#include "host/record/outputs/wav_output.h"

namespace host {
namespace {

std::unique_ptr<RecordOutput> Folder(const RecordTarget& target, const OutputSettings& settings) {
  return std::make_unique<FolderOutput>(target.path, settings.replace);
}

std::unique_ptr<RecordOutput> Wav(const RecordTarget& target, const OutputSettings&) {
  return std::make_unique<WavOutput>(target.path);
}

std::unique_ptr<RecordOutput> Video(const RecordTarget& target, const OutputSettings& settings) {
  return std::make_unique<VideoOutput>(target, settings.size, settings.ffmpeg);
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
