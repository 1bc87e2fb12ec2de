// Plays the built song from start to end in libxmp or libopenmpt and notes what it heard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "music/sample_sink.h"
#include "music/xmp_song.h"

namespace song_test {

// The program's own mixing: its rate and its stereo separation.
inline constexpr int kRate = music::kMixRate;
inline constexpr int kSeparation = music::kStereoSeparation;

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

struct RenderSettings {
  int separation = kSeparation;  // percent: 0 mono, 100 each channel on its own side
  int solo_channel = -1;         // the one channel heard, or -1 for all
};

std::vector<std::uint8_t> ReadSong(const std::string& path);

// From position 0 row 0 until the song wraps back (or stops), tick by tick, in ProTracker mode.
Rendering RenderWithXmp(const std::vector<std::uint8_t>& song, const RenderSettings& settings);

// The same with libopenmpt, in blocks of a few milliseconds, without repeating.
Rendering RenderWithOpenmpt(const std::vector<std::uint8_t>& song, const RenderSettings& settings);

// The positions in the order the player entered them.
std::vector<int> PositionsVisited(const Rendering& r);

// The distinct rows played at `position`, ascending.
std::vector<int> RowsPlayed(const Rendering& r, int position);

// The first frame of `row` at `position` (the frame count when the song never gets there).
std::size_t FrameOfRow(const Rendering& r, int position, int row);

// Loudness of each position in dB relative to full scale (RMS over both channels), and the
// largest sample magnitude over the whole song.
struct Levels {
  std::vector<double> position_rms_db;
  double peak_db;
  int peak_magnitude;
};
Levels MeasureLevels(const Rendering& r, int positions);

}  // namespace song_test
