#include "tools/flashes/folder_recording.h"

#include <charconv>
#include <cstdio>

namespace flashes {
namespace {

// "12.345678901" seconds to clock ticks, from the digits, so every reader gets the same ticks.
bool ParseSeconds(std::string_view text, platform::Ticks& ticks) {
  const size_t dot = text.find('.');
  int64_t whole = 0, nanos = 0;
  const std::string_view head = text.substr(0, dot);
  if (std::from_chars(head.data(), head.data() + head.size(), whole).ptr !=
      head.data() + head.size()) {
    return false;
  }
  if (dot != std::string_view::npos) {
    std::string digits(text.substr(dot + 1));
    if (digits.empty() || digits.size() > 9) return false;
    digits.resize(9, '0');
    if (std::from_chars(digits.data(), digits.data() + 9, nanos).ptr != digits.data() + 9) {
      return false;
    }
  }
  constexpr int64_t kBillion = 1'000'000'000;
  ticks = whole * platform::kTicksPerSecond +
          (nanos * platform::kTicksPerSecond + kBillion / 2) / kBillion;
  return true;
}

}  // namespace

FolderRecording::FolderRecording(std::filesystem::path folder)
    : folder_(std::move(folder)), timeline_(folder_ / "timeline.csv") {
  std::string header;
  if (!timeline_ || !std::getline(timeline_, header)) {
    throw RecordingError("cannot read " + (folder_ / "timeline.csv").string());
  }
  if (!header.starts_with("refresh,time,")) {
    throw RecordingError((folder_ / "timeline.csv").string() + " is not a recording's timeline");
  }
}

bool FolderRecording::Next(TimelineEntry& entry) {
  std::string line;
  if (!std::getline(timeline_, line)) return false;
  ++line_;
  // refresh,time,position,row,scene
  std::string_view rest = line;
  std::string_view fields[5];
  for (int i = 0; i < 4; ++i) {
    const size_t comma = rest.find(',');
    if (comma == std::string_view::npos) rest = {}, fields[i] = {};
    fields[i] = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  }
  fields[4] = rest;
  const std::string_view number = fields[0];
  const bool good =
      !number.empty() &&
      std::from_chars(number.data(), number.data() + number.size(), entry.refresh).ptr ==
          number.data() + number.size() &&
      ParseSeconds(fields[1], entry.time);
  if (!good) {
    throw RecordingError("timeline.csv line " + std::to_string(line_) + " is not understood");
  }
  entry.scene = std::string(fields[4]);
  return true;
}

void FolderRecording::Picture(const TimelineEntry& entry, pictures::IndexedImage& image) const {
  char name[32];
  std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(entry.refresh));
  const std::filesystem::path path = folder_ / name;
  const std::string error = pictures::ReadIndexedPng(path.string(), image);
  if (!error.empty()) throw RecordingError(path.string() + ": " + error);
  if (image.width != 320 || image.height != 200) {
    throw RecordingError(path.string() + " is not a 320 x 200 refresh");
  }
}

}  // namespace flashes
