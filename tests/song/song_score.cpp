#include "song_score.h"

#include <array>

namespace song_test {
namespace {

constexpr std::array<int, 36> kPeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

}  // namespace

ScoreCell CellAt(const std::vector<std::uint8_t>& b, int position, int row, int channel) {
  const std::size_t pattern = b.at(kOrderOffset + static_cast<std::size_t>(position));
  const std::size_t at =
      kPatternOffset + pattern * kPatternBytes + static_cast<std::size_t>(row * 16 + channel * 4);
  return {(b.at(at) & 0x0F) << 8 | b.at(at + 1), (b[at] & 0xF0) | b.at(at + 2) >> 4,
          b[at + 2] & 0x0F, b.at(at + 3)};
}

bool IsLooped(const std::vector<std::uint8_t>& b, int slot) {
  const std::size_t at = 20 + 30 * static_cast<std::size_t>(slot - 1) + 28;
  return (b.at(at) << 8 | b.at(at + 1)) > 1;
}

int PeriodOfNote(int semitones) {
  return kPeriods.at(static_cast<std::size_t>(semitones));
}

int NoteOfPeriod(int period) {
  for (std::size_t i = 0; i < kPeriods.size(); ++i) {
    if (kPeriods[i] == period) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace song_test
