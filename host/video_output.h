#pragma once
// A recording into a video file with sound, encoded by ffmpeg.
#include <string>

#include "host/record_output.h"
#include "host/record_target.h"

namespace host {

class VideoOutput final : public RecordOutput {
 public:
  VideoOutput(const RecordTarget& target, FrameSize size, const std::string& ffmpeg);
  void Frame(const platform::Refresh&) override {}
  void Sound(const int16_t*, size_t) override {}
  void Finish() override {}
};

}  // namespace host
