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

// A note written as C-2 (8287 Hz) on a pitched sound sounds as the C of octave 2 + octave_shift,
// tuned to A440.
inline constexpr Instrument kKick{1, 0, 24};       // played at C-3
inline constexpr Instrument kSnare{2, 0, 24};      // C-3
inline constexpr Instrument kClosedHat{3, 0, 33};
inline constexpr Instrument kOpenHat{4, 0, 33};
// A chord with a crash in it, one-shot: the crash no longer takes a channel of its own, or the
// chord's place. A minor and C major, played at one note like a drum.
inline constexpr Instrument kMinorCrashPad{5, 0, 21};
inline constexpr Instrument kTom{6, 0, -1};        // pitched by the note it is played at
inline constexpr Instrument kBass{7, 0, -1};       // about 127 samples a cycle
inline constexpr Instrument kLead{8, 2, -1};       // about 32 samples a cycle
inline constexpr Instrument kArp{9, 2, -1};        // about 32 samples a cycle, for arpeggio chords
inline constexpr Instrument kMinorPad{10, 1, -1};  // a minor triad, root about 63 samples a cycle
inline constexpr Instrument kMajorPad{11, 1, -1};  // a major triad, root about 63 samples a cycle
inline constexpr Instrument kKickHat{12, 0, 33};   // a kick with the hat a row later in its tail
inline constexpr Instrument kHorn{13, 2, -1};      // the climax's second lead, about 32 a cycle
inline constexpr Instrument kGhostSnare{14, 0, 24};    // a short, soft snare
inline constexpr Instrument kKickSnareHat{15, 0, 33};  // kick and snare at once, the hat a row on
inline constexpr Instrument kMajorCrashPad{16, 0, 21};
// The horn an octave up, for the peak's top notes.
inline constexpr Instrument kHighHorn{17, 3, -1};

// Every sample of the song, slot 1 first, synthesized from nothing but arithmetic.
std::vector<Sample> SynthesizeInstruments();

}  // namespace songmaker
