#pragma once
// Frames at a rate of their own (60, 50 or 30 a second) from the machine's 70.086 refreshes, as
// a display of that rate shows them: frame k, k / rate seconds after the first written refresh
// began, is the newest refresh begun by then. A refresh thus makes no frame or one (more at a
// rate above the machine's); the sound passes on untouched.
#include <cstdint>
#include <memory>

#include "host/record/record_output.h"

namespace host {

// How many frames at `rate` begin before the refresh `refreshes` after the first one begins.
int64_t FramesBefore(int64_t refreshes, int rate);

class FrameRateOutput final : public RecordOutput {
 public:
  FrameRateOutput(std::unique_ptr<RecordOutput> output, int rate)
      : output_(std::move(output)), rate_(rate) {}

  void Frame(const Refresh& refresh) override;
  void Sound(const int16_t* stereo, size_t frames) override { output_->Sound(stereo, frames); }
  void Finish() override { output_->Finish(); }

 private:
  std::unique_ptr<RecordOutput> output_;
  int rate_;
  int64_t first_ = -1;  // the first refresh's number
};

}  // namespace host
