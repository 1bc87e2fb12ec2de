#include "host/record/record_room.h"

#include <algorithm>
#include <cstdio>

#include "host/record/outputs/output_table.h"
#include "host/record/record_error.h"

namespace host {
namespace {

// The nearest folder that exists on the way up from where the target will be.
std::filesystem::path ExistingFolder(const RecordTarget& target) {
  std::filesystem::path folder =
      target.kind == RecordKind::kFolder ? target.path : target.path.parent_path();
  std::error_code error;
  while (!folder.empty() && !std::filesystem::is_directory(folder, error))
    folder = folder.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

std::string Megabytes(uintmax_t bytes) {
  char text[32];
  const double mb = static_cast<double>(bytes) / 1e6;
  std::snprintf(text, sizeof text, mb < 10 ? "%.1f MB" : "%.0f MB", mb);
  return text;
}

// The presentation's densest stretch, its last scene's pattern and strobe: about 77 s in which a
// video grows at up to 2.8 times its average rate (a PNG folder at up to 1.5 times).
constexpr double kDenseSeconds = 77;
double DenseFactor(RecordKind kind) {
  switch (kind) {
    case RecordKind::kVideo:
      return 2.8;
    case RecordKind::kFolder:
      return 1.5;
    case RecordKind::kWav:
      return 1;
  }
  return 1;
}

// A video's encoded parts stay until the end, and the file made of them is written beside them:
// at the last moment the recording takes its room twice.
int CopiesAtOnce(RecordKind kind) {
  return kind == RecordKind::kVideo ? 2 : 1;
}

// Estimates are measured on this song; others may differ.
constexpr double kMargin = 1.1;
constexpr uintmax_t kSlackBytes = 1'000'000;

}  // namespace

std::optional<uintmax_t> FreeSpaceOf(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(path, error);
  if (error) return std::nullopt;
  return space.available;
}

uintmax_t EstimatedBytes(const RecordTarget& target, FrameSize size, platform::Ticks written) {
  const double seconds = platform::ToSeconds(written);
  const double rate = target.format->bytes_per_second(size);
  // The average over the whole presentation, and the densest stretch at its own rate where the
  // recording may hold it: a short recording of it then is not taken for an average one.
  const double bytes =
      rate * seconds + (DenseFactor(target.kind) - 1) * rate * std::min(seconds, kDenseSeconds);
  return static_cast<uintmax_t>(bytes * CopiesAtOnce(target.kind) * kMargin) + kSlackBytes;
}

void CheckRoom(const RecordTarget& target, uintmax_t bytes, const FreeSpace& free_space) {
  const std::filesystem::path folder = ExistingFolder(target);
  const std::optional<uintmax_t> free = free_space(folder);
  // A file being replaced stays until the new one takes its name.
  std::error_code error;
  if (target.kind != RecordKind::kFolder && std::filesystem::is_regular_file(target.path, error))
    bytes += std::filesystem::file_size(target.path, error);
  if (!free || *free >= bytes) return;
  throw RecordError("not enough room in " + folder.string() + " for " + target.path.string() +
                    ": it needs about " + Megabytes(bytes) + ", " + Megabytes(*free) + " are free");
}

}  // namespace host
