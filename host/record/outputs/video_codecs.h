#pragma once
// The encoders a video is made with, by container and quality: ffmpeg's arguments for the
// picture and the sound, the colours the picture is stored in and how they are tagged. Every
// encoder runs with a fixed number of threads, so that the same recording is the same bytes on
// a machine of 2 cores or of 64.
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class VideoQuality { kNormal, kHigh, kLossless };

// The qualities by the names --record-quality takes, in the order its help lists them.
struct VideoQualityName {
  std::string_view name;
  VideoQuality quality;
};
inline constexpr VideoQualityName kVideoQualities[] = {{"lossless", VideoQuality::kLossless},
                                                       {"high", VideoQuality::kHigh},
                                                       {"normal", VideoQuality::kNormal}};

// A name in kVideoQualities; throws RecordError for anything else.
VideoQuality ParseVideoQuality(const std::string& text);

struct VideoCodec {
  // After "-c:v": the encoder and its settings, the stored pixel format and the colour tags.
  std::vector<std::string> picture;
  // The picture is stored as RGB (lossless), not converted to BT.709 YUV.
  bool rgb = false;
  // After "-c:a", and ffmpeg's muxer for the sound on its own until the picture joins it.
  std::vector<std::string> sound;
  const char* sound_muxer;
  // The picture is encoded in pieces, two at once (video_pieces.h), each with kPieceThreads.
  bool pieces = false;
};

// `container` is ffmpeg's muxer: "mp4", "matroska" or "webm".
VideoCodec CodecFor(const std::string& container, VideoQuality quality);

// The thread count every encoder is given: x264's output depends on it.
inline constexpr const char* kEncoderThreads = "4";
// x264's, for each of the two pieces it encodes at once.
inline constexpr const char* kPieceThreads = "1";

}  // namespace host
