#include "host/record/outputs/folder_output.h"

#include <algorithm>
#include <cctype>

#include "host/record/outputs/output_file.h"
#include "host/record/record_error.h"
#include "pictures/png_encoder.h"

namespace host {
namespace fs = std::filesystem;

namespace {

// The panel as an RGBA PNG, square pixels.
std::vector<uint8_t> EncodePanelPng(const PanelImage& panel) {
  std::vector<uint8_t> rgba(panel.pixels.size() * 4);
  for (size_t i = 0; i < panel.pixels.size(); ++i) {
    rgba[4 * i] = static_cast<uint8_t>(panel.pixels[i] >> 16);
    rgba[4 * i + 1] = static_cast<uint8_t>(panel.pixels[i] >> 8);
    rgba[4 * i + 2] = static_cast<uint8_t>(panel.pixels[i]);
    rgba[4 * i + 3] = 0xFF;
  }
  pictures::PngSettings settings;
  settings.compression_level = kPngCompressionLevel;
  std::vector<uint8_t> out;
  if (!pictures::EncodePng({panel.width, panel.height, rgba.data(), nullptr}, settings, out))
    throw RecordError("libpng failed to encode the inside view");
  return out;
}

}  // namespace

std::string InsidePanelFileName(int64_t number) {
  std::string name = PngFrameWriter::FileName(number);
  return name.insert(name.size() - 4, "-inside");
}

bool IsRecordingFileName(const std::string& name) {
  if (name == "audio.wav" || name == "timeline.csv") return true;
  const bool panel = name.ends_with("-inside.png");
  const size_t digits = name.size() - (panel ? 11 : 4);
  return name.size() >= (panel ? 17u : 10u) && name.ends_with(".png") &&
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

FolderOutput::FolderOutput(fs::path folder, bool replace, int rate,
                           std::optional<platform::Ticks> length,
                           std::shared_ptr<const SongInside> inside)
    : folder_(Prepare(std::move(folder), replace)), frames_(folder_.path) {
  if (inside) inside_.emplace(std::move(inside));
  try {
    sound_.emplace(folder_.path / "audio.wav", rate, fs::path{}, MayPassWavLimit(length, rate));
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
    if (inside_) fs::remove(folder_.path / InsidePanelFileName(number), ignored);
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
  if (inside_) {
    const PanelImage& panel = inside_->Draw(refresh.tags, *refresh.dac);
    if (panel_png_.empty() || panel.revision != panel_revision_) {
      panel_png_ = EncodePanelPng(panel);
      panel_revision_ = panel.revision;
    }
    OutputFile file(folder_.path / InsidePanelFileName(refresh.number));
    file.Write(panel_png_.data(), panel_png_.size());
    file.Close();
  }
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
