#pragma once
// What the inside view knows of the song before it plays: its patterns, and how loud each
// channel plays on each row of its first pass. Read once from the player's own module data.
#include <memory>
#include <unordered_map>

#include "music/kit_options.h"
#include "music/song_sheet.h"

namespace host {

struct SongInside {
  music::SongSheet sheet;
  // By position * 256 + row, as first reached.
  std::unordered_map<int, music::ChannelLevels> levels;

  music::ChannelLevels LevelsAt(int position, int row) const {
    const auto found = levels.find(position * 256 + row);
    return found == levels.end() ? music::ChannelLevels{} : found->second;
  }
};

// The song the kit is set up to play; an empty one (no patterns) when it is a scripted song or
// cannot be read (the run itself says why).
std::shared_ptr<const SongInside> ReadSongInside(const music::KitOptions& kit);

}  // namespace host
