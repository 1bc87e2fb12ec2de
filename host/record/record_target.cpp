#include "host/record/record_target.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "host/record/outputs/output_table.h"
#include "host/record/record_error.h"

namespace host {
namespace fs = std::filesystem;

namespace {

std::string LowerExtension(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// A value as a message shows it: long ones cut.
std::string Shown(const std::string& value) {
  constexpr size_t kMost = 80;
  return value.size() <= kMost ? value : value.substr(0, kMost) + "...";
}

}  // namespace

RecordTarget ParseRecordTarget(const std::string& path) {
  if (path.empty()) throw BadRecordValue("--record needs a path");
  if (path.find_first_not_of('/') == std::string::npos)
    throw BadRecordValue("will not record into /, the root folder");
  const std::string extension = LowerExtension(path);
  const auto formats = OutputFormats();
  // A path named like a file ("x.wav") means the file, even where a folder has that name (which
  // CheckNotOverwriting refuses): what is asked for is told from the command line alone.
  bool named_file = false;
  for (const OutputFormat& format : formats)
    named_file = named_file || (format.kind != RecordKind::kFolder && extension == format.ending);
  std::error_code error;
  const bool folder = path.back() == '/' || (!named_file && fs::is_directory(path, error));
  const std::string ending = folder ? "/" : extension;
  std::string files;  // the file endings, for the error: ".wav, .mp4 or .webm"
  for (const OutputFormat& format : formats) {
    if (ending == format.ending) return {format.kind, fs::path(path), format.container, &format};
    if (format.kind == RecordKind::kFolder) continue;
    files += files.empty() ? "" : &format == &formats.back() ? " or " : ", ";
    files += format.ending;
  }
  throw BadRecordValue("cannot tell what to record into " + Shown(path) +
                       ": give a folder (ending in /), a " + files + " file");
}

namespace {

// A link where a file is to be written is refused before any work: the file would replace the
// link at the end (or, without --overwrite, not be kept), never go where the link points. A
// folder reached through a link is the folder; a link to nothing is no folder.
void CheckNotALink(const RecordTarget& target) {
  std::error_code error;
  std::string path = target.path.string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (!fs::is_symlink(fs::symlink_status(path, error))) return;
  const bool dangling = !fs::exists(fs::status(path, error));
  if (target.kind == RecordKind::kFolder && !dangling) return;
  throw RecordError(path + " is a symbolic link" + (dangling ? " to nothing" : "") +
                    "; give the path of the " +
                    (target.kind == RecordKind::kFolder ? "folder" : "file") + " itself");
}

}  // namespace

void CheckNotOverwriting(const RecordTarget& target, bool overwrite) {
  CheckNotALink(target);
  std::error_code error;
  if (fs::equivalent(target.path, "/", error))
    throw RecordError("will not record into " + Shown(target.path.string()) + ", the root folder");
  const fs::file_status status = fs::status(target.path, error);
  if (target.kind != RecordKind::kFolder && fs::is_directory(status)) {
    throw RecordError(Shown(target.path.string()) + " is a folder; give " +
                      Shown(target.path.string()) + "/ to record frames into it");
  }
  if (overwrite) return;
  if (!fs::exists(status)) return;
  if (target.kind == RecordKind::kFolder) {
    if (!fs::is_directory(status)) {
      throw RecordError(target.path.string() + " exists and is not a folder");
    }
    if (fs::directory_iterator(target.path, error) == fs::directory_iterator()) return;
    throw RecordError("the folder " + target.path.string() +
                      " is not empty; give --overwrite to record into it");
  }
  throw RecordError(target.path.string() + " exists; give --overwrite to replace it");
}

FrameSize ParseFrameSize(const std::string& text) {
  FrameSize size;
  const char* end = text.data() + text.size();
  auto [x, e1] = std::from_chars(text.data(), end, size.width);
  bool ok = e1 == std::errc() && x != end && (*x == 'x' || *x == 'X');
  if (ok) {
    auto [rest, e2] = std::from_chars(x + 1, end, size.height);
    ok = e2 == std::errc() && rest == end;
  }
  constexpr int kMax = 8192;
  if (!ok || size.width < 2 || size.height < 2 || size.width > kMax || size.height > kMax ||
      size.width % 2 != 0 || size.height % 2 != 0) {
    throw BadRecordValue(
        "--record-size must be WIDTHxHEIGHT, both even, from 2 to 8192 (for example "
        "1600x1200), not '" +
        Shown(text) + "'");
  }
  return size;
}

}  // namespace host
