// Writing notes into a pattern in a tracker-like shorthand, at concert pitch.
#pragma once

#include <string_view>
#include <vector>

#include "instruments.h"
#include "mod_file.h"

namespace songmaker {

// A note name at concert pitch ("A4", "C#5", "Bb3") as semitones above C0.
int PitchOf(std::string_view name);

struct Chord {
  int root;      // pitch class, 0 = C
  int arpeggio;  // the 0xy arpeggio that spells it over its root: 0x37 minor, 0x47 major
  bool minor;
};

// "Am", "F", "C#m", "Esus" (a suspended fourth).
Chord ChordOf(std::string_view symbol);

// The chord symbols of a line such as "Am F C G", one per bar of 16 rows.
std::vector<Chord> ChordsOf(std::string_view line);

class PatternWriter {
 public:
  explicit PatternWriter(Pattern& pattern) : pattern_(pattern) {}

  // Scales every volume written from now on, in percent: the loudness of a whole section.
  void SetLevel(int percent) { level_ = percent; }

  // A pitched note; `volume` 0..64 sets the channel volume (Cxx), -1 keeps the sample's own.
  void Note(int channel, int row, const Instrument& inst, int pitch, int volume = -1);
  void Drum(int channel, int row, const Instrument& drum, int volume = -1);
  // Throws when the cell already carries a different effect: one effect per cell.
  void Effect(int channel, int row, int effect, int param);

  // A melody, one whitespace-separated token a row from `row` ('|' marks bars, no row):
  //   A4  a note    A4@40  at volume 40, and so the notes after it    A4!A02  with an effect
  //   -  or  .  nothing new    ~  vibrato    ^  cut (C00)    /E5  slide to E5 (tone portamento)
  //   !A02  an effect alone
  // Notes start at `volume` (-1: the sample's own) until an @ changes it. Vibrato swings about
  // 30 cents either way five times a second, whatever the octave; a slide arrives within its row.
  void Line(int channel, int row, const Instrument& inst, std::string_view tokens, int volume = -1);

  // Drums, one character a row ('|' and spaces skipped):
  //   K k kick   S s g snare (loud, normal, ghost)   H h closed hat   O o open hat
  //   C c crash   L M T toms low, mid, high   . nothing   ^ cut
  //   X  the climax's opening half bar in one sample (crash and kick, then "HOHSHOH"), which
  //      must be followed by seven '.'
  // A kick followed by a hat on the next row is written as one sample, the hat in the kick's
  // tail, so that the hat does not cut the kick short.
  void Drums(int channel, int row, std::string_view hits);

  // A bass line: one chord a bar from `chords`, `rhythm` one character a row, repeated per bar
  // when it is 16 long:  R r root   O o octave   F f fifth   3 third   7 seventh
  //   - or . nothing new   ^ cut.  Capitals are accented.
  void Bass(int channel, int row, std::string_view chords, std::string_view rhythm);

  // Arpeggio chords: X strike the chord, - keep the arpeggio going, . nothing (the root alone
  // rings on), ^ cut. The first strike sets `volume`, the later ones keep it.
  void Arps(int channel, int row, std::string_view chords, std::string_view rhythm, int volume);

  // A sustained chord (pad) at `row` at `volume`.
  void Pad(int channel, int row, std::string_view chord, int volume);

 private:
  Cell& At(int channel, int row);
  Pattern& pattern_;
  int level_ = 100;
};

}  // namespace songmaker
