#include "host/record/record_room.h"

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
  std::snprintf(text, sizeof text, "%.0f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

}  // namespace

std::optional<uintmax_t> FreeSpaceOf(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(path, error);
  if (error) return std::nullopt;
  return space.available;
}

uintmax_t EstimatedBytes(const RecordTarget& target, const OutputSettings& settings,
                         platform::Ticks written) {
  return static_cast<uintmax_t>(target.format->bytes_per_second(settings) *
                                platform::ToSeconds(written));
}

void CheckRoom(const RecordTarget& target, uintmax_t bytes, const FreeSpace& free_space) {
  const std::filesystem::path folder = ExistingFolder(target);
  const std::optional<uintmax_t> free = free_space(folder);
  if (!free || *free >= bytes) return;
  throw RecordError("not enough room in " + folder.string() + " for " + target.path.string() +
                    ": it needs about " + Megabytes(bytes) + ", " + Megabytes(*free) + " are free");
}

}  // namespace host
