#include "host/record/record_room.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/record/outputs/output_table.h"
#include "host/record/record_error.h"
#include "host/record/record_room_rates.h"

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

// The measured encoder a video's container and quality use (outputs/video_codecs.cpp).
const RoomRates& VideoRates(const RecordTarget& target, const OutputSettings& settings) {
  const int quality = settings.quality == VideoQuality::kHigh       ? 1
                      : settings.quality == VideoQuality::kLossless ? 2
                                                                    : 0;
  if (target.container == "webm") return kVideoRates[4 + quality];
  if (target.container == "matroska" && quality == 2) return kVideoRates[3];
  return kVideoRates[quality];
}

// A video grows with the 0.7th power of its pixels; fewer frames a second save less than their
// share, so a video keeps the rate it was measured at. A folder's PNGs are one a frame.
double Scale(const RecordTarget& target, const OutputSettings& settings, const RoomRates& rates) {
  if (target.kind == RecordKind::kFolder) {
    return settings.frames_per_second > 0
               ? settings.frames_per_second * platform::ToSeconds(platform::kTicksPerRefresh)
               : 1;
  }
  const double pixels = static_cast<double>(settings.size.width) * settings.size.height;
  return std::pow(pixels / (static_cast<double>(rates.width) * rates.height), 0.7);
}

// Where the pass's last position ends: where the presentation does, or the song starts over; else
// after as long as a position of the presentation's song lasts.
platform::Ticks EndOfLastPosition(const SongPass& pass, platform::Ticks start) {
  if (pass.presentation_end && *pass.presentation_end > start) return *pass.presentation_end;
  if (pass.started_over && *pass.started_over > start) return *pass.started_over;
  return start + platform::FromSeconds(7.68);
}

// Bytes of the part of [from, to) in a position from `start` to `end`, each part of it at the
// rate measured there.
double PositionBytes(const std::array<uint32_t, kSlotsPerPosition>& kb_per_second,
                     platform::Ticks start, platform::Ticks end, platform::Ticks from,
                     platform::Ticks to) {
  double bytes = 0;
  for (int slot = 0; slot < kSlotsPerPosition; ++slot) {
    const platform::Ticks slot_start = start + (end - start) * slot / kSlotsPerPosition;
    const platform::Ticks slot_end = start + (end - start) * (slot + 1) / kSlotsPerPosition;
    const platform::Ticks overlap = std::min(to, slot_end) - std::max(from, slot_start);
    if (overlap > 0)
      bytes += 1000.0 * kb_per_second[static_cast<size_t>(slot)] * platform::ToSeconds(overlap);
  }
  return bytes;
}

// The measured rates stand for this song; another's scenes run at other positions' lengths but
// look the same. A margin for the rest.
constexpr double kMargin = 1.1;
constexpr uintmax_t kSlackBytes = 200'000;

}  // namespace

std::optional<uintmax_t> FreeSpaceOf(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(path, error);
  if (error) return std::nullopt;
  return space.available;
}

uintmax_t EstimatedBytes(const RecordTarget& target, const OutputSettings& settings,
                         const SongPass& pass, platform::Ticks from, platform::Ticks to) {
  const double seconds = platform::ToSeconds(std::max<platform::Ticks>(0, to - from));
  // The steady part: the sound of a WAV or a folder, four bytes a sample frame.
  double bytes = target.kind == RecordKind::kVideo ? 0 : seconds * 4.0 * settings.sound_rate;
  if (target.kind != RecordKind::kWav) {
    const RoomRates& rates =
        target.kind == RecordKind::kFolder ? kFolderRates : VideoRates(target, settings);
    const double scale = Scale(target, settings, rates);
    double picture = 0;
    for (size_t i = 0; i < pass.entries.size(); ++i) {
      const platform::Ticks start = pass.entries[i].time;
      const platform::Ticks end =
          i + 1 < pass.entries.size() ? pass.entries[i + 1].time : EndOfLastPosition(pass, start);
      const int position = std::clamp(pass.entries[i].position, 0, kMeasuredPositions - 1);
      picture += scale * PositionBytes(rates.kb_per_second[static_cast<size_t>(position)], start,
                                       end, from, to);
    }
    bytes += picture;
    // The inside view, measured at the default size in a quiet and a heavy stretch.
    if (settings.inside)
      bytes += scale * 1000.0 * rates.inside_kb_per_second * seconds + rates.inside_share * picture;
  }
  return static_cast<uintmax_t>(bytes * kMargin) + kSlackBytes;
}

void CheckRoom(const RecordTarget& target, uintmax_t bytes, const FreeSpace& free_space) {
  const std::filesystem::path folder = ExistingFolder(target);
  const std::optional<uintmax_t> free = free_space(folder);
  // A file being replaced stays until the new one takes its name.
  std::error_code error;
  if (target.kind != RecordKind::kFolder && std::filesystem::is_regular_file(target.path, error))
    bytes += std::filesystem::file_size(target.path, error);
  if (!free || *free >= bytes) return;
  throw RecordError("no space left on " + folder.string() + " for " + target.path.string() +
                    ": it needs about " + Megabytes(bytes) + ", " + Megabytes(*free) + " are free");
}

}  // namespace host
