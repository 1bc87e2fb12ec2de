#pragma once
// What --record PATH asks for, told from the path itself, and the checks made before anything
// is written: an existing recording is kept unless --overwrite is given.
#include <filesystem>
#include <string>

namespace host {

enum class RecordKind { kFolder, kWav, kVideo };
struct OutputFormat;  // outputs/output_table.h

struct RecordTarget {
  RecordKind kind;
  std::filesystem::path path;
  std::string container;  // for video: ffmpeg's muxer, "mp4", "matroska" or "webm"
  const OutputFormat* format;
};

// The row of the table of outputs the path names: a folder when it ends in "/" or is one, else
// by its extension in any case. Throws RecordError for a path that names none of them.
RecordTarget ParseRecordTarget(const std::string& path);

// Throws RecordError when the target exists (a file, or a folder that is not empty) and
// `overwrite` is not set, and whatever `overwrite` says when it is a symbolic link (to nothing,
// or, for a file, to anything).
void CheckNotOverwriting(const RecordTarget& target, bool overwrite);

// By default the mode's 400 scan lines, each pixel two wide and two tall (the 4:2:0 colour of a
// video then falls exactly on the pixels); the file says to show it at 4:3.
struct FrameSize {
  int width = 640;
  int height = 400;
};

// "WxH", both even (what the video codecs need) and within reason; throws RecordError.
FrameSize ParseFrameSize(const std::string& text);

}  // namespace host
