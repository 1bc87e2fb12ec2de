// Plays the built song from start to end in libxmp or libopenmpt and notes what it heard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace song_test {

inline constexpr int kRate = 44100;

// Where the player was over a stretch of output frames.
struct Stamp {
  int position;
  int row;
  std::size_t first_frame;  // index of the stretch's first stereo frame in `frames`
};

struct Rendering {
  std::vector<Stamp> stamps;         // in playing order
  std::vector<std::int16_t> frames;  // interleaved stereo, 16-bit
  int first_speed = 0;               // as reported by the player on the first tick
  int first_tempo = 0;
};

std::vector<std::uint8_t> ReadSong(const std::string& path);

// From position 0 row 0 until the song wraps back (or stops), tick by tick, in ProTracker mode.
Rendering RenderWithXmp(const std::vector<std::uint8_t>& song);

// The same with libopenmpt, in blocks of a few milliseconds, without repeating.
Rendering RenderWithOpenmpt(const std::vector<std::uint8_t>& song);

// The positions in the order the player entered them.
std::vector<int> PositionsVisited(const Rendering& r);

// The distinct rows played at `position`, ascending.
std::vector<int> RowsPlayed(const Rendering& r, int position);

// Loudness of each position in dB relative to full scale (RMS over both channels), and the
// largest sample magnitude over the whole song.
struct Levels {
  std::vector<double> position_rms_db;
  double peak_db;
  int peak_magnitude;
};
Levels MeasureLevels(const Rendering& r, int positions);

}  // namespace song_test
