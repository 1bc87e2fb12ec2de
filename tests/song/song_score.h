// Reading the score back out of the song's bytes: the cell each channel has at each row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace song_test {

inline constexpr std::size_t kTagOffset = 1080, kLengthOffset = 950, kRestartOffset = 951;
inline constexpr std::size_t kOrderOffset = 952, kPatternOffset = 1084, kPatternBytes = 1024;

struct ScoreCell {
  int period;  // 0 for no note
  int sample;  // 0 to keep the channel's sample
  int effect, param;
};

ScoreCell CellAt(const std::vector<std::uint8_t>& song, int position, int row, int channel);

// Whether sample `slot` (1..31) repeats a loop, so that a note on it sounds until stopped.
bool IsLooped(const std::vector<std::uint8_t>& song, int slot);

// ProTracker's period for a note `semitones` above C-1 (finetune 0), 0..35.
int PeriodOfNote(int semitones);
// The note a period stands for, or -1 when it is none of the table's.
int NoteOfPeriod(int period);

}  // namespace song_test
