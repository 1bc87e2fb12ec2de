#pragma once
// A recording into a video file with sound. One ffmpeg encodes the frames as they come, a second
// one the sound beside it, and a last run puts the two together with one chapter per scene.
// Both start at the first written frame, so they are aligned to the sample. At a size of whole
// blocks (a multiple of 320 x 200) the 320 x 200 frame goes through the pipe and ffmpeg repeats
// each pixel; any other size is drawn here by the sharp scale, at 4:3 with square pixels. With
// the inside view the video is wider: the picture drawn so, the size's height at 4:3, and the
// panel beside it in whole blocks.
#include <optional>
#include <string>
#include <vector>

#include "host/display/sharp_scale.h"
#include "host/inside/inside_view.h"
#include "host/record/outputs/child_process.h"
#include "host/record/outputs/output_file.h"
#include "host/record/outputs/output_table.h"
#include "host/record/outputs/video_codecs.h"
#include "host/record/record_output.h"
#include "host/record/record_target.h"

namespace host {

// The emulated refresh rate exactly: 25,175,000 dots a second, 800 x 449 dots a refresh.
inline constexpr const char* kFfmpegFrameRate = "25175000/359200";

// True when `size` repeats every pixel a whole number of times across and down.
bool IsWholeBlocks(FrameSize size);

// A video with the inside view: its picture's part, `height` high at 4:3 (rounded up to an even
// width), and the whole frame with the panel beside it.
FrameSize InsidePictureSize(int height);
FrameSize InsideFrameSize(int height);

class VideoOutput final : public RecordOutput {
 public:
  // `sound_rate`: the sample frames a second the sound comes at.
  VideoOutput(const RecordTarget& target, const OutputSettings& settings, int sound_rate);

  void Frame(const Refresh& refresh) override;
  void Sound(const int16_t* stereo, size_t frames) override;
  void Finish() override;

 private:
  struct Chapter {
    int64_t first_frame;
    std::string scene;
  };
  std::vector<std::string> EncodeArguments() const;
  std::vector<std::string> SoundArguments() const;
  std::vector<std::string> MuxArguments() const;
  void WriteChapters() const;
  [[noreturn]] void FailedChild(const char* what, int code) const;
  [[noreturn]] void KeepThePicture(int code);
  [[noreturn]] void Hung(const ChildHung& e, const char* what) const;

  RecordTarget target_;
  OutputSettings settings_;
  int sound_rate_;
  VideoCodec codec_;
  std::optional<InsideView> inside_;
  bool whole_blocks_;
  FrameSize picture_;  // where the picture is drawn, at the frame's left
  FrameSize frame_;    // what goes through the pipe when it is not whole blocks
  // Declared before the files and processes that use them: removed after those are closed.
  StagedPath final_;
  StagedPath video_;
  StagedPath audio_;
  StagedPath chapters_file_;
  StagedPath log_;
  std::optional<ChildProcess> sound_;
  std::optional<ChildProcess> encoder_;
  std::vector<uint8_t> rgb_;      // whole blocks: the frame as RGB
  std::vector<uint32_t> argb_;    // otherwise: the frame as ARGB ...
  std::vector<uint32_t> scaled_;  // ... and drawn at the video's size
  SharpScaler scaler_;
  int64_t frames_ = 0;
  std::vector<Chapter> chapters_;
};

}  // namespace host
