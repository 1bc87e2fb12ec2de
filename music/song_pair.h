#pragma once
#include <cstdint>

namespace music {

// Where a song stands: its order position and pattern row.
struct SongPair {
  uint16_t position = 0;
  uint16_t row = 0;
  bool operator==(const SongPair&) const = default;
};

}  // namespace music
