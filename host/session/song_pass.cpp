#include "host/session/song_pass.h"

#include <algorithm>

#include "core/globals.h"
#include "music/kit_error.h"
#include "music/song_file.h"
#include "scenes/scenes.h"

namespace host {
namespace {

constexpr platform::Ticks kGiveUpAfter = 3600 * platform::kTicksPerSecond;
// The walk mixes at libxmp's lowest rate, eleven times faster than the run's: a tick then lasts
// up to 0.25 ms less than in the run (libxmp cuts ticks to whole frames), which the estimate
// can bear.
constexpr int kWalkRate = 4000;
// A few milliseconds of the walk.
constexpr int64_t kTicksBetweenStopChecks = 500;

bool AtEnd(music::SongPair pair) {
  return pair.position == kLastPosition && pair.row > kLastRowBeforeEnd;
}

// Takes the song's ticks or steps in order, up to the start of its second pass.
class PassBuilder {
 public:
  // False once the pass is over.
  bool Take(platform::Ticks t, music::SongPair pair) {
    if (pair.loops > 0) {
      pass_.started_over = t;
      return false;
    }
    if (pass_.entries.empty() || pass_.entries.back().position != pair.position)
      pass_.entries.push_back({t, pair.position});
    if (!pass_.presentation_end && AtEnd(pair)) pass_.presentation_end = t;
    return true;
  }
  SongPass Pass() const { return pass_; }

 private:
  SongPass pass_;
};

SongPass ScriptPass(const music::ScriptedSong& song) {
  PassBuilder builder;
  for (platform::Ticks t = 0; t < kGiveUpAfter; t = song.NextChangeAfter(t)) {
    if (!builder.Take(t, song.PairAt(t)) || t >= song.Length()) break;
  }
  return builder.Pass();
}

}  // namespace

std::optional<SongPass> WalkFirstPass(const music::KitOptions& kit,
                                      const std::function<bool()>& stop) {
  if (kit.script) return ScriptPass(*kit.script);
  try {
    const auto song = music::LoadSong(music::ResolveSongPath(kit, ModuleFileName));
    song->Start(kWalkRate);
    PassBuilder builder;
    const int64_t give_up = platform::SampleAt(kGiveUpAfter, kWalkRate);
    for (int64_t frames = 0, ticks = 0; frames < give_up; ++ticks) {
      if (stop && ticks % kTicksBetweenStopChecks == 0 && stop()) return std::nullopt;
      const music::Tick tick = song->PlayTick();
      if (!builder.Take(platform::TimeOfSample(frames, kWalkRate), tick.pair)) break;
      frames += static_cast<int64_t>(tick.frames);
    }
    return builder.Pass();
  } catch (const music::KitError&) {
    return std::nullopt;
  }
}

std::optional<ShowLength> PresentationLength(const music::KitOptions& kit) {
  const std::optional<SongPass> pass = WalkFirstPass(kit);
  if (!pass) return std::nullopt;
  if (pass->presentation_end &&
      (!pass->started_over || *pass->presentation_end <= *pass->started_over))
    return ShowLength{*pass->presentation_end, false};
  if (pass->started_over) return ShowLength{*pass->started_over, true};
  return std::nullopt;
}

}  // namespace host
