#include "host/record/outputs/video_codecs.h"

#include "host/record/record_error.h"

namespace host {
namespace {

using Args = std::vector<std::string>;

// BT.709 for every size, limited range: what players assume for HD and follow when told, so
// the colours do not change with the size. The sRGB transfer for the lossless RGB.
const Args kYuvTags = {"-pix_fmt", "yuv420p",    "-colorspace", "bt709",        "-color_primaries",
                       "bt709",    "-color_trc", "bt709",       "-color_range", "tv"};

Args RgbTags(const char* pixel_format) {
  return {"-pix_fmt", pixel_format, "-colorspace",  "rgb",          "-color_primaries",
          "bt709",    "-color_trc", "iec61966-2-1", "-color_range", "pc"};
}

Args Join(Args a, const Args& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

VideoCodec X264(VideoQuality quality) {
  const Args threads = {"-threads", kPieceThreads};
  switch (quality) {
    case VideoQuality::kLossless:
      // x264's RGB form at quantiser 0: every level as it was, which ffmpeg, mpv and VLC decode.
      return {
          Join(Join({"libx264rgb", "-preset", "superfast", "-qp", "0"}, threads), RgbTags("rgb24")),
          true,
          {"alac"},
          "mp4",
          true};
    case VideoQuality::kHigh:
      return {Join(Join({"libx264", "-preset", "medium", "-crf", "14"}, threads), kYuvTags),
              false,
              {"aac", "-b:a", "256k"},
              "mp4",
              true};
    case VideoQuality::kNormal:
      break;
  }
  return {Join(Join({"libx264", "-preset", "superfast", "-crf", "20"}, threads), kYuvTags),
          false,
          {"aac", "-b:a", "192k"},
          "mp4",
          true};
}

VideoCodec Vp9(VideoQuality quality) {
  const Args common = {"-deadline", "realtime", "-cpu-used", "8",
                       "-row-mt",   "1",        "-threads",  kEncoderThreads};
  if (quality == VideoQuality::kLossless) {
    return {Join(Join({"libvpx-vp9", "-lossless", "1"}, common), RgbTags("gbrp")),
            true,
            {"libopus", "-b:a", "256k"},
            "webm"};
  }
  const char* crf = quality == VideoQuality::kHigh ? "20" : "30";
  return {Join(Join({"libvpx-vp9", "-crf", crf, "-b:v", "0"}, common), kYuvTags),
          false,
          {"libopus", "-b:a", quality == VideoQuality::kHigh ? "256k" : "160k"},
          "webm"};
}

}  // namespace

VideoQuality ParseVideoQuality(const std::string& text) {
  for (const VideoQualityName& named : kVideoQualities)
    if (named.name == text) return named.quality;
  throw RecordError("--record-quality is lossless, high or normal, not " + text);
}

VideoCodec CodecFor(const std::string& container, VideoQuality quality) {
  if (container == "webm") return Vp9(quality);
  if (container == "matroska" && quality == VideoQuality::kLossless) {
    // FFV1, the archivists' codec, its slices fixed as well as its threads.
    return {Join({"ffv1", "-level", "3", "-g", "1", "-slices", "4", "-slicecrc", "1", "-threads",
                  kEncoderThreads},
                 RgbTags("bgr0")),
            true,
            {"flac"},
            "flac"};
  }
  return X264(quality);
}

}  // namespace host
