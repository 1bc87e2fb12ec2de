// The built song, and its renderings by both players, made once per test program.
#pragma once

#include <string>
#include <vector>

#include "song_render.h"

namespace song_test {

// The song has this many positions; the presentation watches them all, the last to row 61.
inline constexpr int kPositions = 27;
inline constexpr int kLastRowWatched = 61;

enum class Player { kXmp, kOpenmpt };

const std::vector<std::uint8_t>& BuiltSong();
const Rendering& RenderingBy(Player player);
std::string NameOf(Player player);

}  // namespace song_test
