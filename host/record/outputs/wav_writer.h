#pragma once
// A 16-bit stereo PCM WAV file, written as the sound arrives; its sizes are filled in at the end.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "host/record/outputs/output_file.h"

namespace host {

class WavWriter {
 public:
  // Errors name `shown` when given.
  WavWriter(std::filesystem::path path, int rate, std::filesystem::path shown = {});
  void Append(const int16_t* stereo, size_t frames);
  // Writes the header's sizes and closes the file; throws RecordError.
  void Finish();
  int64_t Frames() const { return frames_; }

 private:
  void WriteHeader();

  OutputFile file_;
  int rate_;
  int64_t frames_ = 0;
};

}  // namespace host
