#pragma once
// A song that walks the whole presentation in about ten seconds: fast rows, long positions only
// where a scene needs the time (the credits, the first plasma, the slide, the melt, the fade,
// the closing picture), so that every scene still sees the position it ends at.
#include <cstdint>
#include <vector>

namespace terminaltest {

std::vector<uint8_t> ShortPresentationSong();

}  // namespace terminaltest
