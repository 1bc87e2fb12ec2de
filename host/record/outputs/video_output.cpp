#include "host/record/outputs/video_output.h"

#include <bit>
#include <numeric>
#include <string>

#include "host/display/geometry.h"
#include "host/display/palette_widening.h"
#include "host/record/record_error.h"
#include "music/sample_sink.h"

namespace host {
namespace {

constexpr int kWidth = platform::kScreenWidth;
constexpr int kHeight = platform::kScreenHeight;

// The shape of a pixel of a `size` video whose picture is 4:3: (4 / 3) / (width / height).
std::string SampleAspect(FrameSize size) {
  const int num = kAspectWidth * size.height, den = kAspectHeight * size.width;
  const int common = std::gcd(num, den);
  return std::to_string(num / common) + "/" + std::to_string(den / common);
}

// An output path as ffmpeg reads it: "file:" keeps "-x.mp4" from being an option and "http:x.mp4"
// from being a protocol name.
std::string FfmpegFileArgument(const std::filesystem::path& path) {
  return "file:" + std::filesystem::absolute(path).string();
}

}  // namespace

VideoOutput::VideoOutput(const RecordTarget& target, FrameSize size, std::string ffmpeg)
    : target_(target),
      size_(size),
      ffmpeg_(std::move(ffmpeg)),
      final_(target.path),
      video_(target.path, ".video.part"),
      audio_(target.path, ".audio.part"),
      log_(target.path, ".ffmpeg.log"),
      rgb_(static_cast<size_t>(kWidth) * kHeight * 3) {
  // Made first: a folder that cannot take files is reported as such, not as ffmpeg's failure.
  OutputFile(log_.Temporary()).Close();
  encoder_.emplace(EncodeArguments(), log_.Temporary(), true);
  sound_.emplace(SoundArguments(), log_.Temporary(), true);
}

std::vector<std::string> VideoOutput::EncodeArguments() const {
  std::vector<std::string> args = {
      ffmpeg_, "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
      // The input: raw frames, one per refresh, at the refresh rate exactly.
      "-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size",
      std::to_string(kWidth) + "x" + std::to_string(kHeight), "-framerate", kFfmpegFrameRate, "-i",
      "pipe:0",
      // Whole-pixel blocks, not a blur, shown at 4:3 whatever the size.
      "-vf",
      "scale=" + std::to_string(size_.width) + ":" + std::to_string(size_.height) +
          ":flags=neighbor,setsar=" + SampleAspect(size_),
      "-an"};
  if (target_.container == "webm") {
    args.insert(args.end(), {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",
                             "-row-mt", "1", "-crf", "30", "-b:v", "0"});
  } else {
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "superfast", "-crf", "20"});
  }
  args.insert(args.end(), {"-pix_fmt", "yuv420p", "-f", target_.container,
                           FfmpegFileArgument(video_.Temporary())});
  return args;
}

// The sound is encoded while the picture is, not after it: on its own it takes a while.
std::vector<std::string> VideoOutput::SoundArguments() const {
  static_assert(std::endian::native == std::endian::little, "samples go out as they are in memory");
  std::vector<std::string> args = {
      ffmpeg_, "-nostdin", "-hide_banner", "-loglevel", "error",
      "-y",    "-f",       "s16le",        "-ar",       std::to_string(music::kMixRate),
      "-ac",   "2",        "-i",           "pipe:0"};
  // MP4 (for AAC) and WebM (for Opus) keep the encoder's lead-in, so the mux trims it as it would
  // have trimmed its own.
  if (target_.container == "webm") {
    args.insert(args.end(), {"-c:a", "libopus", "-b:a", "160k", "-ar", "48000", "-f", "webm"});
  } else {
    args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k", "-f", "mp4"});
  }
  args.push_back(FfmpegFileArgument(audio_.Temporary()));
  return args;
}

std::vector<std::string> VideoOutput::MuxArguments() const {
  std::vector<std::string> args = {ffmpeg_,        "-nostdin",
                                   "-hide_banner", "-loglevel",
                                   "error",        "-y",
                                   "-i",           FfmpegFileArgument(video_.Temporary()),
                                   "-i",           FfmpegFileArgument(audio_.Temporary()),
                                   "-map",         "0:v:0",
                                   "-map",         "1:a:0",
                                   "-c",           "copy"};
  if (target_.container == "mp4") args.insert(args.end(), {"-movflags", "+faststart"});
  args.insert(args.end(), {"-f", target_.container, FfmpegFileArgument(final_.Temporary())});
  return args;
}

void VideoOutput::Frame(const Refresh& refresh) {
  const WidePalette colours = WidenPalette(*refresh.dac);
  uint8_t* out = rgb_.data();
  for (size_t i = 0; i < static_cast<size_t>(kWidth) * kHeight; ++i, out += 3) {
    const auto& c = colours[refresh.pixels[i]];
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
  }
  try {
    encoder_->Write(rgb_.data(), rgb_.size());
  } catch (const RecordError&) {
    FailedChild("stopped while encoding", encoder_->Wait());
  }
}

void VideoOutput::Sound(const int16_t* stereo, size_t frames) {
  try {
    sound_->Write(stereo, frames * 2 * sizeof(int16_t));
  } catch (const RecordError&) {
    FailedChild("stopped while encoding the sound of", sound_->Wait());
  }
}

void VideoOutput::Finish() {
  if (const int code = encoder_->Wait(); code != 0) FailedChild("failed encoding", code);
  if (const int code = sound_->Wait(); code != 0) FailedChild("failed encoding the sound of", code);
  ChildProcess mux(MuxArguments(), log_.Temporary(), false);
  if (const int code = mux.Wait(); code != 0) FailedChild("failed adding the sound to", code);
  final_.Commit();
}

void VideoOutput::FailedChild(const char* what, int code) const {
  std::string text = ffmpeg_ + " " + what + " " + target_.path.string() + " (exit code " +
                     std::to_string(code) + ")";
  if (const std::string last = LastLogLine(log_.Temporary()); !last.empty()) text += ": " + last;
  throw RecordError(text);
}

}  // namespace host
