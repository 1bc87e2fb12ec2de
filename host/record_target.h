#pragma once
// What --record PATH asks for, told from the path itself, and the checks made before anything
// is written: an existing recording is kept unless --overwrite is given.
#include <filesystem>
#include <string>

namespace host {

enum class RecordKind { kFolder, kWav, kVideo };

struct RecordTarget {
  RecordKind kind;
  std::filesystem::path path;
  std::string container;  // for video: ffmpeg's muxer, "mp4", "matroska" or "webm"
};

// Throws RecordError for a path that names none of them.
RecordTarget ParseRecordTarget(const std::string& path);

// Throws RecordError when the target exists (a file, or a folder that is not empty) and
// `overwrite` is not set.
void CheckNotOverwriting(const RecordTarget& target, bool overwrite);

struct FrameSize {
  int width = 1600;
  int height = 1200;
};

// "WxH", both even (what the video codecs need) and within reason; throws RecordError.
FrameSize ParseFrameSize(const std::string& text);

}  // namespace host
