#include "host/record/presentation_length.h"

#include "core/globals.h"
#include "music/kit_error.h"
#include "music/song_file.h"
#include "scenes/scenes.h"

namespace host {
namespace {

constexpr platform::Ticks kGiveUpAfter = 3600 * platform::kTicksPerSecond;

bool AtEnd(music::SongPair pair) {
  return pair.position == kLastPosition && pair.row > kLastRowBeforeEnd;
}

std::optional<platform::Ticks> ScriptTimeToEnd(const music::ScriptedSong& song) {
  for (platform::Ticks t = 0; t < kGiveUpAfter; t = song.NextChangeAfter(t)) {
    if (AtEnd(song.PairAt(t))) return t;
    if (t >= song.Length()) break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<platform::Ticks> SongTimeToEnd(const music::KitOptions& kit) {
  if (kit.script) return ScriptTimeToEnd(*kit.script);
  try {
    const auto song = music::LoadSong(music::ResolveSongPath(kit, ModuleFileName));
    song->Start(music::kMixRate);
    int64_t frames = 0;
    const int64_t give_up = platform::SampleAt(kGiveUpAfter, music::kMixRate);
    while (frames < give_up) {
      const music::Tick tick = song->PlayTick();
      if (AtEnd(tick.pair)) return platform::TimeOfSample(frames, music::kMixRate);
      frames += static_cast<int64_t>(tick.frames);
    }
  } catch (const music::KitError&) {
    // The run itself will report it.
  }
  return std::nullopt;
}

}  // namespace host
