#include "host/record/outputs/video_output.h"

#include <bit>
#include <cerrno>
#include <cstring>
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

VideoOutput::VideoOutput(const RecordTarget& target, const OutputSettings& settings)
    : target_(target),
      size_(settings.size),
      ffmpeg_(settings.ffmpeg),
      watch_(settings.watch),
      replace_(settings.replace),
      final_(target.path),
      video_(target.path, ".video.part"),
      audio_(target.path, ".audio.part"),
      log_(target.path, ".ffmpeg.log"),
      rgb_(static_cast<size_t>(kWidth) * kHeight * 3) {
  // Made first: a folder that cannot take files is reported as such, not as ffmpeg's failure.
  // ffmpeg writes these by name; made here, where nothing can be planted in their place.
  log_.Create();
  video_.Create();
  audio_.Create();
  final_.Create();
  encoder_.emplace(EncodeArguments(), log_.Temporary(), true, watch_);
  sound_.emplace(SoundArguments(), log_.Temporary(), true, watch_);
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
  } catch (const ChildHung& e) {
    Hung(e, "encoding");
  } catch (const RecordError&) {
    FailedChild("stopped while encoding", encoder_->Wait());
  }
}

void VideoOutput::Sound(const int16_t* stereo, size_t frames) {
  try {
    sound_->Write(stereo, frames * 2 * sizeof(int16_t));
  } catch (const ChildHung& e) {
    Hung(e, "encoding the sound of");
  } catch (const RecordError&) {
    FailedChild("stopped while encoding the sound of", sound_->Wait());
  }
}

void VideoOutput::Finish() {
  try {
    if (const int code = encoder_->Wait(video_.Temporary()); code != 0)
      FailedChild("failed encoding", code);
    if (const int code = sound_->Wait(audio_.Temporary()); code != 0)
      FailedChild("failed encoding the sound of", code);
    ChildProcess mux(MuxArguments(), log_.Temporary(), false, watch_);
    if (const int code = mux.Wait(final_.Temporary()); code != 0) KeepThePicture(code);
  } catch (const ChildHung& e) {
    Hung(e, "finishing");
  }
  final_.Commit(replace_);
}

// The picture is whole: it is kept, without its sound, rather than lost with the sound.
void VideoOutput::KeepThePicture(int code) {
  std::string why;
  try {
    FailedChild("failed adding the sound to", code);
  } catch (const RecordError& e) {
    why = e.what();
  }
  std::error_code ignored;
  std::filesystem::remove(final_.Temporary(), ignored);  // its room, for the rename
  video_.Commit(replace_);
  throw RecordError(why + "; " + target_.path.string() + " holds the picture without sound");
}

void VideoOutput::Hung(const ChildHung& e, const char* what) const {
  throw RecordError(ffmpeg_ + " " + e.what() + " while " + what + " " + target_.path.string() +
                    "; it has hung");
}

void VideoOutput::FailedChild(const char* what, int code) const {
  std::string last = LastLogLine(log_.Temporary());
  // ffmpeg names the hidden files it writes; the user knows the one asked for.
  for (const StagedPath* part : {&final_, &video_, &audio_}) {
    const std::string hidden = FfmpegFileArgument(part->Temporary());
    for (size_t at; (at = last.find(hidden)) != std::string::npos;)
      last.replace(at, hidden.size(), target_.path.string());
  }
  if (last.find(std::strerror(ENOSPC)) != std::string::npos) {
    const std::filesystem::path folder = std::filesystem::absolute(target_.path).parent_path();
    throw RecordError("no space left on " + folder.string() + ": " + ffmpeg_ + " " + what + " " +
                      target_.path.string());
  }
  std::string text = ffmpeg_ + " " + what + " " + target_.path.string() + " (exit code " +
                     std::to_string(code) + ")";
  if (!last.empty()) text += ": " + last;
  throw RecordError(text);
}

}  // namespace host
