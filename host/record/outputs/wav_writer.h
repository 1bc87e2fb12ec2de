#pragma once
// A 16-bit stereo PCM WAV file, written as the sound arrives; its sizes are filled in at the end.
// A WAV's sizes have 32 bits: a file that may pass 4 GiB keeps room in its header (a "JUNK"
// chunk) to become an RF64 file, the EBU's 64-bit WAV that ffmpeg and sox read, if it does.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "host/record/outputs/output_file.h"
#include "platform/clock.h"

namespace host {

// The size field's largest value, and so the largest file less 8 bytes.
inline constexpr uint64_t kWavLimit = 0xFFFFFFFF;

// Whether the sound of a recording `length` long (at `rate`) may not fit a plain WAV; true when
// its length is not known.
bool MayPassWavLimit(std::optional<platform::Ticks> length, int rate);

class WavWriter {
 public:
  // Errors name `shown` when given. `may_grow_past_limit` keeps the room to become RF64;
  // `limit` is the largest file a plain WAV can describe (smaller in tests).
  WavWriter(std::filesystem::path path, int rate, std::filesystem::path shown = {},
            bool may_grow_past_limit = false, uint64_t limit = kWavLimit);
  void Append(const int16_t* stereo, size_t frames);
  // Writes the header's sizes and closes the file; throws RecordError.
  void Finish();
  int64_t Frames() const { return frames_; }

 private:
  void WriteHeader();

  OutputFile file_;
  int rate_;
  bool wide_;
  uint64_t limit_;
  int64_t frames_ = 0;
};

}  // namespace host
