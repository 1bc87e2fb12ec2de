#pragma once
// A folder recording read back: timeline.csv line by line, and each refresh's indexed PNG.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "pictures/indexed_png.h"
#include "platform/clock.h"

namespace flashes {

struct RecordingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct TimelineEntry {
  int64_t refresh = 0;
  platform::Ticks time = 0;
  std::string scene;
};

class FolderRecording {
 public:
  // Throws RecordingError when the folder has no readable timeline.csv.
  explicit FolderRecording(std::filesystem::path folder);
  // The next line of the timeline; false at its end. Throws RecordingError on a bad line.
  bool Next(TimelineEntry& entry);
  // The refresh's picture; throws RecordingError when it is missing or not 320 x 200 indexed.
  void Picture(const TimelineEntry& entry, pictures::IndexedImage& image) const;

 private:
  std::filesystem::path folder_;
  std::ifstream timeline_;
  int line_ = 1;
};

}  // namespace flashes
