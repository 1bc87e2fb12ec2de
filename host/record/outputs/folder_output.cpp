#include "host/record/outputs/folder_output.h"

#include <algorithm>
#include <cctype>

#include "host/record/record_error.h"
#include "music/sample_sink.h"

namespace host {
namespace fs = std::filesystem;

bool IsRecordingFileName(const std::string& name) {
  if (name == "audio.wav" || name == "timeline.csv") return true;
  const size_t digits = name.size() - 4;
  return name.size() >= 10 && name.ends_with(".png") &&
         std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(digits),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

FolderOutput::Folder FolderOutput::Prepare(fs::path folder, bool replace) {
  std::error_code error;
  if (!fs::exists(folder, error)) {
    if (!fs::create_directory(folder, error) || error) {
      throw RecordError("cannot create the folder " + folder.string() + ": " + error.message());
    }
    return {std::move(folder), true};
  }
  if (replace) {
    std::vector<fs::path> old;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      if (entry.is_regular_file() && IsRecordingFileName(entry.path().filename().string())) {
        old.push_back(entry.path());
      }
    }
    for (const fs::path& file : old) {
      if (!fs::remove(file, error) && error) {
        throw RecordError("cannot replace " + file.string() + ": " + error.message());
      }
    }
  }
  return {std::move(folder), false};
}

FolderOutput::FolderOutput(fs::path folder, bool replace, std::optional<platform::Ticks> length)
    : folder_(Prepare(std::move(folder), replace)), frames_(folder_.path) {
  try {
    sound_.emplace(folder_.path / "audio.wav", music::kMixRate, fs::path{},
                   MayPassWavLimit(length, music::kMixRate));
    timeline_.emplace(folder_.path / "timeline.csv");
  } catch (...) {
    Discard();  // the destructor does not run for an object never made
    throw;
  }
}

FolderOutput::~FolderOutput() {
  Discard();
}

void FolderOutput::Discard() noexcept {
  if (finished_) return;
  sound_.reset();
  timeline_.reset();
  std::error_code ignored;
  for (int64_t number : written_) {
    fs::remove(folder_.path / PngFrameWriter::FileName(number), ignored);
  }
  fs::remove(folder_.path / "audio.wav", ignored);
  fs::remove(folder_.path / "timeline.csv", ignored);
  if (folder_.made) fs::remove(folder_.path, ignored);  // only if empty
  written_.clear();
  finished_ = true;  // once only
}

void FolderOutput::Frame(const Refresh& refresh) {
  // Noted first, so that a file left half-written is removed too.
  written_.push_back(refresh.number);
  frames_.Write(refresh);
  timeline_->Add(refresh);
}

void FolderOutput::Sound(const int16_t* stereo, size_t frames) {
  sound_->Append(stereo, frames);
}

void FolderOutput::Finish() {
  sound_->Finish();
  timeline_->Finish();
  finished_ = true;
}

}  // namespace host
