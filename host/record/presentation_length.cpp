#include "host/record/presentation_length.h"

#include <filesystem>

#include "core/globals.h"
#include "music/kit_error.h"
#include "music/module_file.h"
#include "music/xmp_song.h"

namespace host {
namespace {

constexpr platform::Ticks kGiveUpAfter = 3600 * platform::kTicksPerSecond;

bool AtEnd(music::SongPair pair) {
  return pair.position == kLastPosition && pair.row >= kLastRow;
}

std::optional<platform::Ticks> ScriptTimeToEnd(const music::ScriptedSong& song) {
  for (platform::Ticks t = 0; t < kGiveUpAfter; t = song.NextChangeAfter(t)) {
    if (AtEnd(song.PairAt(t))) return t;
    if (t >= song.Length()) break;
  }
  return std::nullopt;
}

// Where the kit looks for its song, in the same order.
std::string SongPath(const music::KitOptions& kit) {
  if (!kit.song_path.empty()) return kit.song_path;
  std::error_code error;
  if (std::filesystem::exists(ModuleFileName, error)) return ModuleFileName;
  for (const std::string& folder : kit.song_search_path) {
    const auto candidate = std::filesystem::path(folder) / ModuleFileName;
    if (std::filesystem::exists(candidate, error)) return candidate.string();
  }
  return ModuleFileName;
}

}  // namespace

std::optional<platform::Ticks> SongTimeToEnd(const music::KitOptions& kit) {
  if (kit.script) return ScriptTimeToEnd(*kit.script);
  try {
    std::vector<uint8_t> file = music::ReadModuleFile(SongPath(kit));
    music::CheckModule(file);
    music::PrepareForPlayer(file);
    music::XmpSong song(file);
    song.Start(music::kMixRate);
    int64_t frames = 0;
    const int64_t give_up = platform::SampleAt(kGiveUpAfter, music::kMixRate);
    while (frames < give_up) {
      const music::Tick tick = song.PlayTick();
      if (AtEnd(tick.pair)) return platform::TimeOfSample(frames, music::kMixRate);
      frames += static_cast<int64_t>(tick.frames);
    }
  } catch (const music::KitError&) {
    // The run itself will report it.
  }
  return std::nullopt;
}

}  // namespace host
