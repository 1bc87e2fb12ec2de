// The layout of a 4-channel "M.K." ProTracker module and its byte encoding.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace songmaker {

inline constexpr int kChannels = 4;
inline constexpr int kRows = 64;
inline constexpr int kSampleSlots = 31;
inline constexpr int kNoteCount = 36;  // C-1 .. B-3, the ProTracker range

// ProTracker periods (finetune 0) for note index 0 (C-1) to 35 (B-3).
int PeriodOfNote(int note);

// Playback rate in Hz of a sample played at `period` on a PAL Amiga.
double RateOfPeriod(int period);

struct Cell {
  int note = -1;   // 0..35, or -1 for no note
  int sample = 0;  // 1..31, or 0 to keep the channel's sample
  int effect = 0;  // 0x0..0xF
  int param = 0;   // 0x00..0xFF
};

using Row = std::array<Cell, kChannels>;
using Pattern = std::array<Row, kRows>;

struct Sample {
  std::string name;
  std::vector<std::int8_t> data;  // even length
  int volume = 64;
  int loop_start = 0;   // in bytes, even
  int loop_length = 0;  // in bytes, even; 0 for a one-shot
};

struct Module {
  std::string title;
  std::vector<Sample> samples;  // slot 1 first; at most 31
  std::vector<int> order;       // pattern index per position
  std::vector<Pattern> patterns;
};

// The file's bytes: header, order list, "M.K.", patterns, sample data.
// Throws std::invalid_argument when a value does not fit the format.
std::vector<std::uint8_t> EncodeModule(const Module& module);

}  // namespace songmaker
