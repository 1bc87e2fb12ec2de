#pragma once
// Every kind of recording, one row each: what the path ends in, what it records, ffmpeg's
// container for a video, how the output is made and about how fast it grows (for the check for
// room before a recording). A new output is one more row.
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/inside/song_inside.h"
#include "host/record/outputs/child_process.h"
#include "host/record/outputs/video_codecs.h"
#include "host/record/record_output.h"
#include "host/record/record_target.h"
#include "platform/clock.h"

namespace host {

// What the command line adds to the path.
struct OutputSettings {
  FrameSize size;  // video only, as are the next two
  VideoQuality quality = VideoQuality::kNormal;
  int frames_per_second = 0;  // 0: one frame per refresh
  int sound_rate = 0;         // sample frames a second, the kit's mix rate
  bool replace = false;       // --overwrite
  std::string ffmpeg;         // the program, found on PATH unless it holds a slash
  ChildWatch watch;           // video only: when ffmpeg has hung, when to give up waiting on it
  std::optional<platform::Ticks> length;  // how much is to be recorded, when known
  // A folder or a video: the inside view beside the picture, of this song; none without it.
  std::shared_ptr<const SongInside> inside;
};

struct OutputFormat {
  const char* ending;  // lower case, as ".wav"; "/" for a folder
  RecordKind kind;
  const char* container;  // ffmpeg's muxer, for a video; "" otherwise
  std::unique_ptr<RecordOutput> (*make)(const RecordTarget& target, const OutputSettings& settings);
  // About how many bytes a second of the presentation takes, as measured on its own song.
  double (*bytes_per_second)(const OutputSettings& settings);
};

std::span<const OutputFormat> OutputFormats();

}  // namespace host
