#include "host/record/outputs/video_output.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <numeric>
#include <string>

#include "host/display/frame_pixels.h"
#include "host/display/geometry.h"
#include "host/display/palette_widening.h"
#include "host/record/record_error.h"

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

// An ffmpeg run: quiet but for errors, reading nothing from the terminal, overwriting its output.
std::vector<std::string> FfmpegRun(const std::string& ffmpeg,
                                   std::initializer_list<std::string> arguments) {
  std::vector<std::string> args = {ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
  args.insert(args.end(), arguments);
  return args;
}

std::string SizeArgument(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// A value in ffmpeg's metadata file: its special characters escaped.
std::string MetadataValue(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n') out += '\\';
    out += c;
  }
  return out;
}

// Options that keep the file the same bytes on every run: no random Matroska identifiers, no
// version strings.
const std::vector<std::string> kSameBytes = {"-fflags", "+bitexact"};

}  // namespace

bool IsWholeBlocks(FrameSize size) {
  return size.width % kWidth == 0 && size.height % kHeight == 0;
}

FrameSize InsidePictureSize(int height) {
  const int width = (height * kAspectWidth + kAspectHeight - 1) / kAspectHeight;
  return {(width + 1) & ~1, height};
}

FrameSize InsideFrameSize(int height) {
  return {InsidePictureSize(height).width + kPanelWidth * PanelScaleFor(height), height};
}

VideoOutput::VideoOutput(const RecordTarget& target, const OutputSettings& settings, int sound_rate)
    : target_(target),
      settings_(settings),
      sound_rate_(sound_rate),
      codec_(CodecFor(target.container, settings.quality)),
      whole_blocks_(!settings.inside && IsWholeBlocks(settings.size)),
      picture_(settings.inside ? InsidePictureSize(settings.size.height) : settings.size),
      frame_(settings.inside ? InsideFrameSize(settings.size.height) : settings.size),
      final_(target.path),
      video_(target.path, ".video.part"),
      audio_(target.path, ".audio.part"),
      chapters_file_(target.path, ".chapters.part"),
      log_(target.path, ".ffmpeg.log") {
  if (whole_blocks_) {
    rgb_.resize(static_cast<size_t>(kWidth) * kHeight * 3);
  } else {
    argb_.resize(static_cast<size_t>(kWidth) * kHeight);
    scaled_.resize(static_cast<size_t>(frame_.width) * frame_.height);
  }
  if (settings.inside) inside_.emplace(settings.inside);
  // Made first: a folder that cannot take files is reported as such, not as ffmpeg's failure.
  // ffmpeg writes these by name; made here, where nothing can be planted in their place.
  log_.Create();
  video_.Create();
  audio_.Create();
  final_.Create();
  encoder_.emplace(EncodeArguments(), log_.Temporary(), true, settings_.watch);
  sound_.emplace(SoundArguments(), log_.Temporary(), true, settings_.watch);
}

std::vector<std::string> VideoOutput::EncodeArguments() const {
  const FrameSize size = settings_.size;
  const std::string rate = settings_.frames_per_second > 0
                               ? std::to_string(settings_.frames_per_second)
                               : std::string(kFfmpegFrameRate);
  std::vector<std::string> args = FfmpegRun(settings_.ffmpeg, {"-f", "rawvideo"});
  // The input: raw frames at the video's rate, the 320 x 200 frame or the scaled picture.
  if (whole_blocks_) {
    args.insert(args.end(), {"-pix_fmt", "rgb24", "-video_size", SizeArgument(kWidth, kHeight)});
  } else {
    args.insert(args.end(),
                {"-pix_fmt", "bgr0", "-video_size", SizeArgument(frame_.width, frame_.height)});
  }
  args.insert(args.end(), {"-framerate", rate, "-i", "pipe:0"});
  // Whole-pixel blocks, not a blur, shown at 4:3 whatever the size; the colours turned into
  // YUV by the matrix the file is tagged with. The scaled picture needs ffmpeg's exact rounding
  // to come back within 2 levels; the blocks do without it, and faster.
  std::string filter = "scale=";
  filter += whole_blocks_
                ? std::to_string(size.width) + ":" + std::to_string(size.height) + ":flags=neighbor"
                : std::string("flags=bicubic+accurate_rnd");
  if (!codec_.rgb) filter += ":out_color_matrix=bt709:out_range=tv";
  filter += ",setsar=" + (whole_blocks_ ? SampleAspect(size) : std::string("1"));
  args.insert(args.end(), {"-vf", filter, "-an", "-c:v"});
  args.insert(args.end(), codec_.picture.begin(), codec_.picture.end());
  args.insert(args.end(), kSameBytes.begin(), kSameBytes.end());
  args.insert(args.end(), {"-f", target_.container, FfmpegFileArgument(video_.Temporary())});
  return args;
}

// The sound is encoded while the picture is, not after it: on its own it takes a while.
std::vector<std::string> VideoOutput::SoundArguments() const {
  static_assert(std::endian::native == std::endian::little, "samples go out as they are in memory");
  std::vector<std::string> args = FfmpegRun(
      settings_.ffmpeg,
      {"-f", "s16le", "-ar", std::to_string(sound_rate_), "-ac", "2", "-i", "pipe:0", "-c:a"});
  args.insert(args.end(), codec_.sound.begin(), codec_.sound.end());
  // Opus runs at 48 kHz only; the kit mixes at that rate for a video unless told otherwise.
  if (codec_.sound.front() == "libopus") args.insert(args.end(), {"-ar", "48000"});
  // MP4 (for AAC) and WebM (for Opus) keep the encoder's lead-in, so the mux trims it as it would
  // have trimmed its own.
  args.insert(args.end(), kSameBytes.begin(), kSameBytes.end());
  args.insert(args.end(), {"-f", codec_.sound_muxer, FfmpegFileArgument(audio_.Temporary())});
  return args;
}

std::vector<std::string> VideoOutput::MuxArguments() const {
  std::vector<std::string> args =
      FfmpegRun(settings_.ffmpeg, {"-i", FfmpegFileArgument(video_.Temporary())});
  args.insert(args.end(), {"-i", FfmpegFileArgument(audio_.Temporary())});
  args.insert(args.end(),
              {"-f", "ffmetadata", "-i", FfmpegFileArgument(chapters_file_.Temporary())});
  args.insert(args.end(), {"-map", "0:v:0", "-map", "1:a:0", "-map_chapters", "2", "-c", "copy"});
  if (target_.container == "mp4") args.insert(args.end(), {"-movflags", "+faststart"});
  args.insert(args.end(), kSameBytes.begin(), kSameBytes.end());
  args.insert(args.end(), {"-f", target_.container, FfmpegFileArgument(final_.Temporary())});
  return args;
}

// One chapter per scene, from its first frame to the next one's, in frames of the video.
void VideoOutput::WriteChapters() const {
  const std::string time_base = settings_.frames_per_second > 0
                                    ? "1/" + std::to_string(settings_.frames_per_second)
                                    : std::to_string(platform::kTicksPerRefresh) + "/" +
                                          std::to_string(platform::kTicksPerSecond);
  std::string text = ";FFMETADATA1\n";
  for (size_t i = 0; i < chapters_.size(); ++i) {
    const int64_t end = i + 1 < chapters_.size() ? chapters_[i + 1].first_frame : frames_;
    text += "[CHAPTER]\nTIMEBASE=" + time_base +
            "\nSTART=" + std::to_string(chapters_[i].first_frame) + "\nEND=" + std::to_string(end) +
            "\ntitle=" + MetadataValue(chapters_[i].scene) + "\n";
  }
  OutputFile file(chapters_file_.Temporary());
  file.Write(text.data(), text.size());
  file.Close();
}

void VideoOutput::Frame(const Refresh& refresh) {
  if (chapters_.empty() || chapters_.back().scene != refresh.tags.scene)
    chapters_.push_back({frames_, refresh.tags.scene});
  ++frames_;
  const void* data;
  size_t bytes;
  if (whole_blocks_) {
    const WidePalette colours = WidenPalette(*refresh.dac);
    uint8_t* out = rgb_.data();
    for (size_t i = 0; i < static_cast<size_t>(kWidth) * kHeight; ++i, out += 3) {
      const auto& c = colours[refresh.pixels[i]];
      out[0] = c[0];
      out[1] = c[1];
      out[2] = c[2];
    }
    data = rgb_.data();
    bytes = rgb_.size();
  } else {
    uint32_t colours[256];
    PaletteToArgb(*refresh.dac, colours);
    IndicesToArgb(refresh.pixels, false, colours, argb_.data(), kWidth * 4);
    scaler_.Draw(argb_.data(), scaled_.data(), picture_.width, picture_.height, frame_.width * 4);
    if (inside_) {
      const PanelImage& panel = inside_->Draw(refresh.tags, *refresh.dac);
      const int scale = PanelScaleFor(frame_.height);
      DrawScaled(panel, scale, scaled_.data(), frame_.width, frame_.height, frame_.width * 4,
                 picture_.width, (frame_.height - panel.height * scale) / 2);
    }
    data = scaled_.data();
    bytes = scaled_.size() * sizeof(uint32_t);
  }
  try {
    encoder_->Write(data, bytes);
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
    WriteChapters();
    ChildProcess mux(MuxArguments(), log_.Temporary(), false, settings_.watch);
    if (const int code = mux.Wait(final_.Temporary()); code != 0) KeepThePicture(code);
  } catch (const ChildHung& e) {
    Hung(e, "finishing");
  }
  final_.Commit(settings_.replace);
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
  video_.Commit(settings_.replace);
  throw RecordError(why + "; " + target_.path.string() + " holds the picture without sound");
}

void VideoOutput::Hung(const ChildHung& e, const char* what) const {
  throw RecordError(settings_.ffmpeg + " " + e.what() + " while " + what + " " +
                    target_.path.string() + "; it has hung");
}

void VideoOutput::FailedChild(const char* what, int code) const {
  std::string last = LastLogLine(log_.Temporary());
  // ffmpeg names the hidden files it writes; the user knows the one asked for.
  for (const StagedPath* part : {&final_, &video_, &audio_, &chapters_file_}) {
    const std::string hidden = FfmpegFileArgument(part->Temporary());
    for (size_t at; (at = last.find(hidden)) != std::string::npos;)
      last.replace(at, hidden.size(), target_.path.string());
  }
  if (last.find(std::strerror(ENOSPC)) != std::string::npos) {
    const std::filesystem::path folder = std::filesystem::absolute(target_.path).parent_path();
    throw RecordError("no space left on " + folder.string() + ": " + settings_.ffmpeg + " " + what +
                      " " + target_.path.string());
  }
  std::string text = settings_.ffmpeg + " " + what + " " + target_.path.string() + " (exit code " +
                     std::to_string(code) + ")";
  if (!last.empty()) text += ": " + last;
  throw RecordError(text);
}

}  // namespace host
