#include "host/record/record_room.h"

#include <cmath>
#include <cstdio>

#include "host/record/record_error.h"

namespace host {
namespace {

constexpr double kSoundBytesPerSecond = 44'100 * 4;
constexpr double kPngBytes = 7'300;
constexpr double kVideoBytesPerSecond = 720'000;  // x264 at 640 x 400
constexpr double kVideoPixels = 640 * 400;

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

uintmax_t EstimatedBytes(const RecordTarget& target, FrameSize size, platform::Ticks written) {
  const double seconds = platform::ToSeconds(written);
  double per_second = kSoundBytesPerSecond;
  switch (target.kind) {
    case RecordKind::kFolder:
      per_second += kPngBytes * platform::kTicksPerSecond / platform::kTicksPerRefresh;
      break;
    case RecordKind::kWav:
      break;
    case RecordKind::kVideo:
      per_second = kVideoBytesPerSecond * std::pow(size.width * size.height / kVideoPixels, 0.7);
      if (target.container == "webm") per_second *= 2;
      break;
  }
  return static_cast<uintmax_t>(per_second * seconds);
}

void CheckRoom(const RecordTarget& target, uintmax_t bytes, const FreeSpace& free_space) {
  const std::filesystem::path folder = ExistingFolder(target);
  const std::optional<uintmax_t> free = free_space(folder);
  if (!free || *free >= bytes) return;
  throw RecordError("not enough room in " + folder.string() + " for " + target.path.string() +
                    ": it needs about " + Megabytes(bytes) + ", " + Megabytes(*free) + " are free");
}

}  // namespace host
