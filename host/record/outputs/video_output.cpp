#include "host/record/outputs/video_output.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <numeric>
#include <string>

#include "host/display/frame_pixels.h"
#include "host/display/geometry.h"
#include "host/display/palette_widening.h"
#include "host/display/sharp_scale.h"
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

bool LogMentions(const std::filesystem::path& log, const std::string& text) {
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

bool IsEmpty(const std::filesystem::path& path) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  return error || size == 0;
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

std::vector<VideoChapter> JoinShortChapters(const std::vector<VideoChapter>& chapters,
                                            int64_t frames, int64_t shortest) {
  std::vector<VideoChapter> joined;
  int64_t pending = -1;  // where short scenes not yet in a chapter began
  for (size_t i = 0; i < chapters.size(); ++i) {
    const bool last = i + 1 == chapters.size();
    const int64_t end = last ? frames : chapters[i + 1].first_frame;
    const int64_t first = pending >= 0 ? pending : chapters[i].first_frame;
    pending = -1;
    const bool short_one = end - first < shortest;
    if (short_one && !last) {
      pending = first;
      continue;
    }
    // A short last one: the chapter before it runs on to the end.
    if (short_one && !joined.empty()) break;
    joined.push_back({first, chapters[i].scene});
  }
  return joined;
}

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
      pieces_list_(target.path, ".pieces.part"),
      log_(target.path, ".ffmpeg.log") {
  if (settings.inside) inside_.emplace(settings.inside);
  // Made first: a folder that cannot take files is reported as such, not as ffmpeg's failure.
  // ffmpeg writes these by name; made here, where nothing can be planted in their place.
  log_.Create();
  audio_.Create();
  final_.Create();
  if (codec_.pieces && !inside_) {
    pieces_.emplace(
        target.path, [this](const std::filesystem::path& piece) { return EncodeArguments(piece); },
        [this] { return MakeConverter(); }, log_.Temporary(), settings_.watch);
  } else {
    // In one piece, x264 gets the threads every one-piece encoder has.
    if (codec_.pieces) {
      std::vector<std::string> picture;
      for (const std::string& arg : codec_.picture)
        picture.push_back(!picture.empty() && picture.back() == "-threads" ? kEncoderThreads : arg);
      codec_.picture = std::move(picture);
    }
    video_.Create();
    convert_ = MakeConverter();
    encoder_.emplace(EncodeArguments(video_.Temporary()), log_.Temporary(), true, settings_.watch);
  }
  sound_.emplace(SoundArguments(), log_.Temporary(), true, settings_.watch);
}

PiecewiseEncoder::Converter VideoOutput::MakeConverter() const {
  if (whole_blocks_) {
    auto rgb = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(kWidth) * kHeight * 3);
    return [rgb](const uint8_t* pixels, const platform::Palette& dac) {
      const WidePalette colours = WidenPalette(dac);
      uint8_t* out = rgb->data();
      for (size_t i = 0; i < static_cast<size_t>(kWidth) * kHeight; ++i, out += 3) {
        const auto& c = colours[pixels[i]];
        out[0] = c[0];
        out[1] = c[1];
        out[2] = c[2];
      }
      return std::pair<void*, size_t>(rgb->data(), rgb->size());
    };
  }
  struct Scaled {
    std::vector<uint32_t> argb;    // the frame as ARGB ...
    std::vector<uint32_t> scaled;  // ... and drawn at the video's size
    SharpScaler scaler;
  };
  auto s = std::make_shared<Scaled>();
  s->argb.resize(static_cast<size_t>(kWidth) * kHeight);
  s->scaled.resize(static_cast<size_t>(frame_.width) * frame_.height);
  return
      [s, picture = picture_, frame = frame_](const uint8_t* pixels, const platform::Palette& dac) {
        uint32_t colours[256];
        PaletteToArgb(dac, colours);
        IndicesToArgb(pixels, false, colours, s->argb.data(), kWidth * 4);
        s->scaler.Draw(s->argb.data(), s->scaled.data(), picture.width, picture.height,
                       frame.width * 4);
        return std::pair<void*, size_t>(s->scaled.data(), s->scaled.size() * sizeof(uint32_t));
      };
}

std::vector<std::string> VideoOutput::EncodeArguments(const std::filesystem::path& output) const {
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
  args.insert(args.end(), {"-f", target_.container, FfmpegFileArgument(output)});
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
  std::vector<std::string> args = FfmpegRun(settings_.ffmpeg, {});
  if (pieces_) {
    args.insert(args.end(),
                {"-f", "concat", "-safe", "0", "-i", FfmpegFileArgument(pieces_list_.Temporary())});
  } else {
    args.insert(args.end(), {"-i", FfmpegFileArgument(video_.Temporary())});
  }
  // Matroska keeps no edit list: read from 0, the AAC encoder's lead-in (its first packet) is
  // left out, and the sound starts at 0 with the picture, as in the MP4.
  if (target_.container == "matroska" && codec_.sound.front() == "aac")
    args.insert(args.end(), {"-ss", "0"});
  args.insert(args.end(), {"-i", FfmpegFileArgument(audio_.Temporary())});
  args.insert(args.end(),
              {"-f", "ffmetadata", "-i", FfmpegFileArgument(chapters_file_.Temporary())});
  args.insert(args.end(), {"-map", "0:v:0", "-map", "1:a:0", "-map_chapters", "2", "-c", "copy"});
  if (target_.container == "mp4") args.insert(args.end(), {"-movflags", "+faststart"});
  args.insert(args.end(), kSameBytes.begin(), kSameBytes.end());
  args.insert(args.end(), {"-f", target_.container, FfmpegFileArgument(final_.Temporary())});
  return args;
}

// One chapter per scene, from its first frame to the next one's, in frames of the video; a
// scene shorter than a second (the setup, a single flash) joins the next one, or at the end
// the one before.
void VideoOutput::WriteChapters() const {
  const int frames_a_second = settings_.frames_per_second > 0 ? settings_.frames_per_second : 70;
  const std::vector<Chapter> chapters = JoinShortChapters(chapters_, frames_, frames_a_second);
  const std::string time_base = settings_.frames_per_second > 0
                                    ? "1/" + std::to_string(settings_.frames_per_second)
                                    : std::to_string(platform::kTicksPerRefresh) + "/" +
                                          std::to_string(platform::kTicksPerSecond);
  std::string text = ";FFMETADATA1\n";
  for (size_t i = 0; i < chapters.size(); ++i) {
    const int64_t end = i + 1 < chapters.size() ? chapters[i + 1].first_frame : frames_;
    text += "[CHAPTER]\nTIMEBASE=" + time_base +
            "\nSTART=" + std::to_string(chapters[i].first_frame) + "\nEND=" + std::to_string(end) +
            "\ntitle=" + MetadataValue(chapters[i].scene) + "\n";
  }
  OutputFile file(chapters_file_.Temporary());
  file.Write(text.data(), text.size());
  file.Close();
}

void VideoOutput::Frame(const Refresh& refresh) {
  const bool scene_starts = chapters_.empty() || chapters_.back().scene != refresh.tags.scene;
  if (scene_starts) chapters_.push_back({frames_, refresh.tags.scene});
  ++frames_;
  if (pieces_) {
    try {
      pieces_->Frame(refresh.pixels, *refresh.dac, scene_starts);
    } catch (...) {
      PictureFailed("encoding", std::current_exception());
    }
    return;
  }
  const auto [data, bytes] = convert_(refresh.pixels, *refresh.dac);
  if (inside_) {
    const PanelImage& panel = inside_->Draw(refresh.tags, *refresh.dac);
    const int scale = PanelScaleFor(frame_.height);
    DrawScaled(panel, scale, static_cast<uint32_t*>(data), frame_.width, frame_.height,
               frame_.width * 4, picture_.width, (frame_.height - panel.height * scale) / 2);
  }
  try {
    encoder_->Write(data, bytes);
  } catch (const ChildHung& e) {
    Hung(e, "encoding");
  } catch (const RecordError&) {
    FailedChild("stopped while encoding", encoder_->Wait());
  }
}

// A piece's failure, said as the one encoder's would be.
void VideoOutput::PictureFailed(const char* stage, const std::exception_ptr& failure) const {
  try {
    std::rethrow_exception(failure);
  } catch (const ChildHung& e) {
    Hung(e, stage);
  } catch (const PieceFailed& e) {
    FailedChild(e.stage, e.code);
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
    if (pieces_) {
      try {
        pieces_->Finish(pieces_list_.Temporary());
      } catch (...) {
        PictureFailed("finishing", std::current_exception());
      }
      for (const std::filesystem::path& piece : pieces_->Files())
        if (IsEmpty(piece)) WroteNothing("encoding");
    } else if (const int code = encoder_->Wait(video_.Temporary()); code != 0) {
      FailedChild("failed encoding", code);
    } else if (IsEmpty(video_.Temporary())) {
      WroteNothing("encoding");
    }
    if (const int code = sound_->Wait(audio_.Temporary()); code != 0)
      FailedChild("failed encoding the sound of", code);
    if (IsEmpty(audio_.Temporary())) WroteNothing("encoding the sound of");
    WriteChapters();
    ChildProcess mux(MuxArguments(), log_.Temporary(), false, settings_.watch);
    const int code = mux.Wait(final_.Temporary());
    if (code != 0) KeepThePicture(code);
    if (IsEmpty(final_.Temporary())) KeepThePicture(0);
  } catch (const ChildHung& e) {
    Hung(e, "finishing");
  }
  final_.Commit(settings_.replace);
}

// The picture is whole: it is kept, without its sound, rather than lost with the sound.
void VideoOutput::KeepThePicture(int code) {
  std::string why;
  try {
    if (code == 0) WroteNothing("adding the sound to");
    FailedChild("failed adding the sound to", code);
  } catch (const RecordError& e) {
    why = e.what();
  }
  std::error_code ignored;
  std::filesystem::remove(final_.Temporary(), ignored);  // its room, for the rename
  if (pieces_) {
    MuxPictureAlone();
  } else {
    video_.Commit(settings_.replace);
  }
  throw RecordError(why + "; " + target_.path.string() + " holds the picture without sound");
}

// An ffmpeg that says it succeeded (exit code 0) but wrote nothing is a failure of its stage.
void VideoOutput::WroteNothing(const char* what) const {
  throw RecordError(settings_.ffmpeg + " wrote nothing " + what + " " + target_.path.string() +
                    " (exit code 0)");
}

// The pieces joined into the file without the sound.
void VideoOutput::MuxPictureAlone() {
  std::vector<std::string> args =
      FfmpegRun(settings_.ffmpeg, {"-f", "concat", "-safe", "0", "-i",
                                   FfmpegFileArgument(pieces_list_.Temporary()), "-c", "copy"});
  args.insert(args.end(), kSameBytes.begin(), kSameBytes.end());
  args.insert(args.end(), {"-f", target_.container, FfmpegFileArgument(final_.Temporary())});
  ChildProcess join(args, log_.Temporary(), false, settings_.watch);
  if (const int code = join.Wait(final_.Temporary()); code != 0)
    FailedChild("failed joining the picture of", code);
  final_.Commit(settings_.replace);
}

void VideoOutput::Hung(const ChildHung& e, const char* what) const {
  throw RecordError(settings_.ffmpeg + " " + e.what() + " while " + what + " " +
                    target_.path.string() + "; it has hung");
}

void VideoOutput::FailedChild(const char* what, int code) const {
  std::string last = LastLogLine(log_.Temporary());
  // ffmpeg names the hidden files it writes; the user knows the one asked for.
  std::vector<std::filesystem::path> hidden_files =
      pieces_ ? pieces_->Files() : std::vector<std::filesystem::path>{};
  for (const StagedPath* part : {&final_, &video_, &audio_, &chapters_file_, &pieces_list_})
    hidden_files.push_back(part->Temporary());
  for (const std::filesystem::path& file : hidden_files) {
    const std::string hidden = FfmpegFileArgument(file);
    for (size_t at; (at = last.find(hidden)) != std::string::npos;)
      last.replace(at, hidden.size(), target_.path.string());
  }
  // ffmpeg may say so before its last line ("Conversion failed!").
  if (LogMentions(log_.Temporary(), std::strerror(ENOSPC))) {
    const std::filesystem::path folder = std::filesystem::absolute(target_.path).parent_path();
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    char free[48] = "";
    if (!error)
      std::snprintf(free, sizeof free, " (%.1f MB free)",
                    static_cast<double>(space.available) / 1e6);
    throw RecordError("no space left on " + folder.string() + free + ": " + settings_.ffmpeg + " " +
                      what + " " + target_.path.string());
  }
  std::string text = settings_.ffmpeg + " " + what + " " + target_.path.string() + " (exit code " +
                     std::to_string(code) + ")";
  if (!last.empty()) text += ": " + last;
  throw RecordError(text);
}

}  // namespace host
