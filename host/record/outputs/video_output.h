#pragma once
// A recording into a video file with sound. One ffmpeg encodes the frames as they come (320 x 200
// RGB through a pipe, scaled to the output size with nearest neighbour, so every pixel becomes a
// sharp block), a second one the sound beside it, and a last run puts the two together. Both
// start at the first written refresh, so they are aligned to the sample.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "host/record/outputs/child_process.h"
#include "host/record/outputs/output_file.h"
#include "host/record/outputs/output_table.h"
#include "host/record/record_output.h"
#include "host/record/record_target.h"

namespace host {

// The emulated refresh rate exactly: 25,175,000 dots a second, 800 x 449 dots a refresh.
inline constexpr const char* kFfmpegFrameRate = "25175000/359200";

class VideoOutput final : public RecordOutput {
 public:
  VideoOutput(const RecordTarget& target, const OutputSettings& settings);

  void Frame(const Refresh& refresh) override;
  void Sound(const int16_t* stereo, size_t frames) override;
  void Finish() override;

 private:
  std::vector<std::string> EncodeArguments() const;
  std::vector<std::string> SoundArguments() const;
  std::vector<std::string> MuxArguments() const;
  [[noreturn]] void FailedChild(const char* what, int code) const;
  [[noreturn]] void KeepThePicture(int code);
  [[noreturn]] void Hung(const ChildHung& e, const char* what) const;

  RecordTarget target_;
  FrameSize size_;
  std::string ffmpeg_;
  ChildWatch watch_;
  bool replace_;
  // Declared before the files and processes that use them: removed after those are closed.
  StagedPath final_;
  StagedPath video_;
  StagedPath audio_;
  StagedPath log_;
  std::optional<ChildProcess> sound_;
  std::optional<ChildProcess> encoder_;
  std::vector<uint8_t> rgb_;
};

}  // namespace host
