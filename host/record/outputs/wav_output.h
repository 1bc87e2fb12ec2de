#pragma once
// A recording of the sound alone, into a .wav file that appears only once it is complete.
#include <filesystem>
#include <optional>

#include "host/record/outputs/output_file.h"
#include "host/record/outputs/wav_writer.h"
#include "host/record/record_output.h"

namespace host {

class WavOutput final : public RecordOutput {
 public:
  // With `replace`, a file at `path` is replaced; without, one made there meanwhile is kept.
  // `rate`: the sound's sample frames a second; `length`, when known, is how much is to be
  // recorded.
  WavOutput(const std::filesystem::path& path, bool replace, int rate,
            std::optional<platform::Ticks> length);
  void Frame(const Refresh&) override {}
  void Sound(const int16_t* stereo, size_t frames) override { wav_.Append(stereo, frames); }
  void Finish() override;

 private:
  bool replace_;
  StagedPath staged_;  // before wav_: the file is closed before it is removed
  WavWriter wav_;
};

}  // namespace host
