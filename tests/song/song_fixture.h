// The built song, and its renderings by both players at the program's own settings, made once
// per test program and shared by every test.
#pragma once

#include <string>
#include <vector>

#include "song_render.h"

namespace song_test {

// The song has this many positions; the presentation watches them all, the last to row 61.
inline constexpr int kPositions = 27;
inline constexpr int kLastRowWatched = 61;

// The channels of the score.
inline constexpr int kScoreChannels = 4;

enum class Player { kXmp, kOpenmpt };

const std::vector<std::uint8_t>& BuiltSong();
// The whole mix.
const Rendering& RenderingBy(Player player);
// One channel alone, at its place in the stereo field.
const Rendering& SoloBy(Player player, int channel);
std::string NameOf(Player player);

}  // namespace song_test
