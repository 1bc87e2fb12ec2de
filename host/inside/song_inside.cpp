#include "host/inside/song_inside.h"

#include "core/globals.h"
#include "music/kit_error.h"
#include "music/song_file.h"

namespace host {
namespace {

// libxmp's lowest rate: the levels need no sound worth hearing.
constexpr int kWalkRate = 4000;
// A song that never starts over is followed this long at most.
constexpr int64_t kMostTicks = 50 * 3600;

}  // namespace

std::shared_ptr<const SongInside> ReadSongInside(const music::KitOptions& kit) {
  auto inside = std::make_shared<SongInside>();
  if (kit.script) return inside;
  try {
    const auto song = music::LoadSong(music::ResolveSongPath(kit, ModuleFileName));
    inside->sheet = song->Sheet();
    song->Start(kWalkRate);
    for (int64_t ticks = 0; ticks < kMostTicks; ++ticks) {
      const music::Tick tick = song->PlayTick();
      if (tick.pair.loops > 0) break;
      inside->levels.try_emplace(tick.pair.position * 256 + tick.pair.row, song->Levels());
    }
  } catch (const music::KitError&) {
    return std::make_shared<SongInside>();
  }
  return inside;
}

}  // namespace host
