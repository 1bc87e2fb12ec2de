// The song's instruments: which sample slot each one has and how it is tuned.
#pragma once

#include <vector>

#include "mod_file.h"

namespace songmaker {

struct Instrument {
  int slot;          // sample number, 1..31
  int octave_shift;  // octave that sounds minus the octave written in the pattern
  int fixed_note;    // the one note an unpitched drum is played at, or -1 when pitched
};

// Pitched sounds hold one waveform cycle in a whole number of samples, so that a note written
// as C-2 (8287 Hz) sounds as the C of octave 2 + octave_shift.
inline constexpr Instrument kKick{1, 0, 24};       // played at C-3
inline constexpr Instrument kSnare{2, 0, 24};      // C-3
inline constexpr Instrument kClosedHat{3, 0, 33};
inline constexpr Instrument kOpenHat{4, 0, 33};
inline constexpr Instrument kCrash{5, 0, 33};
inline constexpr Instrument kTom{6, 0, -1};        // pitched by the note it is played at
inline constexpr Instrument kBass{7, 0, -1};       // 128 samples a cycle
inline constexpr Instrument kLead{8, 2, -1};       // 32 samples a cycle
inline constexpr Instrument kArp{9, 2, -1};        // 32 samples a cycle, for arpeggio chords
inline constexpr Instrument kMinorPad{10, 1, -1};  // a minor triad, root 64 samples a cycle
inline constexpr Instrument kMajorPad{11, 1, -1};  // a major triad, root 64 samples a cycle

// Every sample of the song, slot 1 first, synthesized from nothing but arithmetic.
std::vector<Sample> SynthesizeInstruments();

}  // namespace songmaker
