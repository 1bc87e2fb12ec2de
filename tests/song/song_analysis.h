// Measuring a rendering as a listener would: loudness (ITU-R BS.1770), balance and pitch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace song_test {

using Frames = std::vector<std::int16_t>;  // interleaved stereo

// Integrated loudness in LUFS of stereo frames [first, last), gated as BS.1770-4 has it;
// -70 or below for silence.
double IntegratedLoudness(const Frames& stereo, std::size_t first, std::size_t last, int rate);

// RMS level in dBFS of one side (0 left, 1 right) over frames [first, last).
double SideRmsDb(const Frames& stereo, std::size_t first, std::size_t last, int side);

// RMS level in dBFS over frames [first, last) of the band from `low_hz` to `high_hz` (either 0
// for no edge there), through fourth-order Butterworth filters: of one side (0 left, 1 right),
// or of the mono mix (-1).
double BandRmsDb(const Frames& stereo, std::size_t first, std::size_t last, int side, double low_hz,
                 double high_hz, int rate);

// Largest magnitude in dBFS of frames [first, last), both sides.
double PeakDb(const Frames& stereo, std::size_t first, std::size_t last);

// The fundamental in Hz of the mono sum of frames [first, first + count), searched between
// `lowest` and `highest` Hz (YIN); 0 when nothing periodic sounds there.
double FundamentalHz(const Frames& stereo, std::size_t first, std::size_t count, double lowest,
                     double highest, int rate);

// The strongest spectral peak within `cents` of `near_hz` over frames [first, first + count):
// its frequency, to a fraction of a cent for a steady tone, and its power (Hann-windowed).
struct Peak {
  double hz;
  double power;
};
Peak PeakNear(const Frames& stereo, std::size_t first, std::size_t count, double near_hz,
              double cents, int rate);

// How far `hz` lies above `reference_hz`, in cents.
double Cents(double hz, double reference_hz);

// The equal-tempered note nearest `hz`, tuned to A440, as its frequency.
double NearestNoteHz(double hz);

}  // namespace song_test
