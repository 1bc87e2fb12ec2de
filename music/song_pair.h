#pragma once
#include <cstdint>

namespace music {

// Where a song stands: its order position and pattern row, and how many times it has started
// over to get there (libxmp counts a loop at the end of the order list and at a jump back to
// where the song has been).
struct SongPair {
  uint16_t position = 0;
  uint16_t row = 0;
  int loops = 0;
  bool operator==(const SongPair&) const = default;
};

}  // namespace music
