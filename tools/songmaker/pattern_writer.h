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
  int bass;      // pitch class of the lowest note: the root, or the note after a slash
  int arpeggio;  // the 0xy arpeggio that spells it over its lowest note: 0x37 for Am, 0x38 C/E
  int seventh;   // semitones from the root to the seventh the bass plays on '7'
  bool minor;
};

// "Am", "F", "C#m", "Esus" (a suspended fourth), "Am7", "G7", "Fmaj7", and any of them over
// another bass note: "C/E", "Am/G". An arpeggio spells three notes, so a seventh chord drops
// its fifth.
Chord ChordOf(std::string_view symbol);

// The chords of a line such as "Am F+G/B C G", one per half bar of 8 rows: a bar of 16 rows
// holds one chord, or two joined by '+'.
std::vector<Chord> ChordsOf(std::string_view line);

class PatternWriter {
 public:
  // `gain` in percent scales every volume written, on top of the level: the whole song's.
  explicit PatternWriter(Pattern& pattern, int gain = 100) : pattern_(pattern), gain_(gain) {}

  // Scales every volume written from now on, in percent: the loudness of a whole section.
  void SetLevel(int percent) { level_ = percent; }

  // A pitched note; `volume` 0..64 sets the channel volume (Cxx), -1 keeps the sample's own.
  void Note(int channel, int row, const Instrument& inst, int pitch, int volume = -1);
  void Drum(int channel, int row, const Instrument& drum, int volume = -1);
  // Throws when the cell already carries a different effect: one effect per cell.
  void Effect(int channel, int row, int effect, int param);

  // A melody, one whitespace-separated token a row from `row` ('|' marks bars, no row):
  //   A4  a note    A4@40  at volume 40, and so the notes after it    A4!A02  with an effect
  //   -  or  .  nothing new    ~  vibrato    v  vibrato and a decay    _  a decay
  //   ^  cut (C00)    /E5  slide to E5 (tone portamento)    !A02  an effect alone
  //   A4%25  with a vibrato 25 cents wide either way (18 unless told)
  // Notes start at `volume` (-1: the sample's own) until an @ changes it; a note held six rows
  // or more is accented, an eighth louder. Vibrato swings five
  // times a second, as wide in cents as its note asks in every octave, to within the nearest
  // step the period allows; a decay lowers the volume by 5 a row; a slide arrives within its row.
  void Line(int channel, int row, const Instrument& inst, std::string_view tokens, int volume = -1);

  // Drums, one character a row ('|' and spaces skipped):
  //   K k kick   S s g snare (loud, normal, ghost)   X kick and snare at once, before a hat
  //   H h closed hat   O o open hat   L M T toms low, mid, high   . nothing   ^ cut
  //   R  a snare struck twice in its row (E93)    d  a ghost snare half a row late (ED3);
  //      these two play at their samples' own volumes, the cell's one effect being taken
  // A kick followed by a hat on the next row is written as one sample, the hat in the kick's
  // tail, so that the hat does not cut the kick short. Hats and snares lean on the beat: a
  // little softer off it, softest between the eighths.
  void Drums(int channel, int row, std::string_view hits);

  // A bass line: one chord a bar from `chords`, `rhythm` one character a row, repeated per bar
  // when it is 16 long:  R r the chord's bass note   O o its octave   F f fifth   3 third
  //   7 seventh   U u a step above in the key   N n a step under the next half bar's bass   - or .
  //   nothing new   ^ cut. Capitals are accented.
  void Bass(int channel, int row, std::string_view chords, std::string_view rhythm);

  // Arpeggio chords: X strike the chord, - keep the arpeggio going, . nothing (the root alone
  // rings on), ^ cut. The first strike sets `volume`, the later ones keep it.
  void Arps(int channel, int row, std::string_view chords, std::string_view rhythm, int volume);

  // A sustained chord (pad) at `row` at `volume`.
  void Pad(int channel, int row, std::string_view chord, int volume);

 private:
  Cell& At(int channel, int row);
  int Scaled(int volume) const;  // by the level and the gain, at most 64
  Pattern& pattern_;
  int gain_;
  int level_ = 100;
};

}  // namespace songmaker
