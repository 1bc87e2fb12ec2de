// The score. A minor, 125 beats a minute, a bar of 16 rows, one chord a bar.
// Channels: 0 drums (left), 1 bass (right), 2 chords (right), 3 lead (left): the drums and the
// lead, the loudest, on opposite sides from the bass and the chords, so the mix sits centred.
#include "song.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "instruments.h"
#include "pattern_writer.h"

namespace songmaker {
namespace {

constexpr int kDrumCh = 0, kBassCh = 1, kChordCh = 2, kLeadCh = 3;

// ---- The main theme, over Am F C G and then Am F G E ----

constexpr std::string_view kThemeA =
    "A4 - - - ~ ~ C5 - E5 - - ~ D5 - C5 - | A4 - - - C5 - - - F5 - - ~ ~ ~ E5 - |"
    "E5 - - - ~ ~ D5 - C5 - - - E5 - G5 - | G5 - - - ~ ~ ~ ~ F5 - E5 - D5 - - ~";
constexpr std::string_view kThemeB =
    "C5 - - - ~ ~ B4 - A4 - - - E5 - - - | F5 - - - ~ ~ E5 - D5 - - - C5 - - - |"
    "B4 - - - D5 - - - G5 - - - F5 - D5 - | E5 - - - ~ ~ ~ ~ ~ ~ ~ ~ G#4 - B4 -";
// The same tunes an octave's reach higher, for the climax.
constexpr std::string_view kThemeHighA =
    "A5 - - - ~ ~ G5 - E5 - - ~ D5 - E5 - | F5 - - - ~ ~ E5 - F5 - A5 - ~ ~ G5 - |"
    "G5 - - - ~ ~ E5 - C5 - - ~ D5 - E5 - | D5 - - - ~ ~ /G5 - ~ ~ ~ ~ B5 - A5 -";
constexpr std::string_view kThemeHighB =
    "A5 - - - ~ ~ B5 - A5 - - ~ E5 - - - | F5 - - - ~ ~ G5 - A5 - - ~ C5 - - - |"
    "B4 - D5 - G5 - B5 - ~ ~ ~ ~ A5 - G5 - | G#5 - - - ~ ~ ~ ~ ~ ~ ~ ~ B5 - A5 G#5";

// ---- The variation, over F G Em Am and then Dm Em F E ----

constexpr std::string_view kVariationChordsA = "F G Em Am";
constexpr std::string_view kVariationChordsB = "Dm Em F E";
constexpr std::string_view kVariationA =
    "A5 - - - ~ ~ ~ ~ G5 - F5 - E5 - - - | D5 - - - ~ ~ ~ ~ B4 - D5 - G5 - - - |"
    "G5 - - - ~ ~ ~ ~ F#5 - E5 - B4 - - - | C5 - - - ~ ~ ~ ~ ~ ~ ~ ~ E5 - - -";
constexpr std::string_view kVariationB =
    "F5 - - - ~ ~ ~ ~ E5 - D5 - A4 - - - | G5 - - - ~ ~ ~ ~ F#5 - E5 - B4 - - - |"
    "A5 - - - ~ ~ ~ ~ G5 - F5 - C5 - - - | B4 - - - ~ ~ ~ ~ G#4 - - - B4 - E5 -";

constexpr std::string_view kGrooveBass = "R..r..R.O.^.R.F.";
constexpr std::string_view kGrooveDrums = "K.h.S..hK.K.S.h.";
constexpr std::string_view kGrooveFill = "K.h.S.hhK.S.SsSS";

// ---- Positions 0 and 1: the credits light on fixed rows, each row a chord hit ----

struct Hit {
  int row;
  std::string_view chord;
  std::string_view lead;  // a chord tone on the lead, or "C" for a crash there
};

// Hits fade between them (volume slides), so little sounds but the hits themselves.
void Hits(PatternWriter& w, std::initializer_list<Hit> hits) {
  for (const Hit& h : hits) {
    w.Drum(kDrumCh, h.row, kKick, 44);
    const Chord c = ChordOf(h.chord);
    w.Note(kBassCh, h.row, kBass, PitchOf("E1") + (c.root - 4 + 12) % 12, 36);
    w.Pad(kChordCh, h.row, h.chord, 40);
    if (h.lead == "C") {
      w.Drum(kLeadCh, h.row, kCrash, 36);
    } else {
      w.Note(kLeadCh, h.row, kLead, PitchOf(h.lead), 28);
    }
  }
  for (int row = 0; row < kRows; ++row) {
    bool hit_row = false;
    for (const Hit& h : hits) hit_row = hit_row || h.row == row;
    if (hit_row) continue;
    w.Effect(kBassCh, row, 0xA, 0x02);
    w.Effect(kChordCh, row, 0xA, 0x01);
    w.Effect(kLeadCh, row, 0xA, 0x02);
  }
}

Pattern CreditsFirst() {
  Pattern p{};
  PatternWriter w(p);
  w.SetLevel(80);
  Hits(w, {{0, "Am", "C"},
           {16, "F", "C5"},
           {28, "G", "D5"},
           {32, "Am", "C"},
           {48, "F", "A4"},
           {60, "E", "B4"}});
  // Speed 6 and tempo 125 are where every player starts; set again so a restart is the same.
  w.Effect(kDrumCh, 1, 0xF, 6);
  w.Effect(kDrumCh, 2, 0xF, 125);
  return p;
}

Pattern CreditsSecond() {
  Pattern p{};
  PatternWriter w(p);
  w.SetLevel(80);
  Hits(w, {{0, "Am", "C"}, {16, "F", "A5"}, {28, "G", "B4"}, {32, "C", "C"}, {48, "E", "G#4"}});
  w.Drums(kDrumCh, 56, "g.g.s.sS");  // the groove's count-in
  return p;
}

// ---- Positions 2 and 3: the groove, drums and bass, the lead answering at the ends of lines ----

Pattern Groove(bool with_chords) {
  Pattern p{};
  PatternWriter w(p);
  const int level = with_chords ? 66 : 62;
  w.SetLevel(level);
  w.Drums(kDrumCh, 0,
          std::string(kGrooveDrums) + std::string(kGrooveDrums) + std::string(kGrooveDrums) +
              std::string(with_chords ? kGrooveFill : kGrooveDrums));
  w.SetLevel(level * 9 / 10);  // the bass alone on its side, a little under the drums on theirs
  w.Bass(kBassCh, 0, "Am F C G", kGrooveBass);
  w.SetLevel(level);
  if (with_chords) {
    w.Arps(kChordCh, 0, "Am F C G", "X--X--X--X--X-X-", 22);
    w.Line(kLeadCh, 24, kLead, "A4@26 - C5 - E5 - ~ ~");
    w.Line(kLeadCh, 48, kLead, "E5@28 - - - ~ ~ ~ ~ D5 - - - B4 - - -");
  } else {
    w.Line(kLeadCh, 56, kLead, "E5@22 - D5 - C5 - B4 -");
  }
  return p;
}

// ---- Position 4: the break; drums out, chords and a hint of the theme ----

Pattern Break() {
  Pattern p{};
  PatternWriter w(p);
  w.SetLevel(52);
  for (int bar = 0; bar < 4; ++bar) {
    constexpr std::string_view kChords[] = {"Am", "F", "C", "G"};
    w.Pad(kChordCh, 16 * bar, kChords[bar], 38);
  }
  w.Bass(kBassCh, 0, "Am F C G", "R-------------^.");
  w.Line(kLeadCh, 0, kLead,
         "A4@50 - - - ~ ~ C5 - E5 - - ~ ~ ~ ~ ~ | F5 - - - ~ ~ ~ ~ E5 - - ~ ~ ~ ~ ~ |"
         "E5 - - - ~ ~ D5 - C5 - - ~ ~ ~ ~ ~ | D5 - - - ~ ~ ~ ~ B4 - - - ~ ~ ~ ~");
  w.Drums(kDrumCh, 48, "........L.M.T.TT");
  return p;
}

// ---- Position 5: tension over a pedal E ----

Pattern Tension() {
  Pattern p{};
  PatternWriter w(p);
  w.SetLevel(66);
  w.Drums(kDrumCh, 0, "K.h.K.h.K.h.K.h. | K.h.K.h.K.h.K.h. | K.h.K.h.K.h.K.sS | K.S.K.S.SsSsSSSS");
  w.Bass(kBassCh, 0, "E E E E", "R.o.R.o.R.o.R.o.");
  w.Arps(kChordCh, 0, "F E Dm E", "X---X---X---X---", 30);
  w.Line(kLeadCh, 0, kLead,
         "C5@44 - - - ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ | B4 - - - ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ |"
         "D5 - - - ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ | E5 - - - ~ ~ ~ ~ /G#5 - - - ~ ~ B5 -");
  return p;
}

// ---- Positions 6 to 8: driving, something on every row ----

// The lead's riff, a note every row: it walks the scale up and down from the chord's root (in
// octave 4), on the chord's tones on most beats. A minor, with G# over E.
void Riff(PatternWriter& w, std::string_view chords, int volume) {
  constexpr int kMinorScale[7] = {0, 2, 3, 5, 7, 8, 10};  // A B C D E F G, from A
  // Up to the fifth and a step past, then down to the step under the root, which leads on to
  // the next chord's root.
  constexpr int kDegrees[16] = {0, 1, 2, 1, 2, 3, 4, 3, 4, 5, 4, 3, 2, 1, 0, -1};
  int row = 0;
  for (const Chord& c : ChordsOf(chords)) {
    const int root = PitchOf("C4") + c.root;
    // The chord's root as a step of the scale.
    const int first =
        static_cast<int>(std::find(kMinorScale, kMinorScale + 7, (c.root + 3) % 12) - kMinorScale);
    for (int step : kDegrees) {
      const int d = first + step, octave = (d + 7) / 7 - 1;  // d >= -1
      int pitch = root + 12 * octave + kMinorScale[d - 7 * octave] - kMinorScale[first];
      if (c.root == 4 && !c.minor && pitch % 12 == 7) pitch += 1;  // G# in E major
      w.Note(kLeadCh, row, kLead, pitch, row % 4 == 0 ? volume : volume * 3 / 4);
      ++row;
    }
  }
}

Pattern Drive(std::string_view chords, int level, bool fill) {
  Pattern p{};
  PatternWriter w(p);
  w.SetLevel(level);
  // Three bars that answer one another, and a fill or a fourth.
  w.Drums(kDrumCh, 0,
          "KhHhShHhKhKhShHh | KhHhShKhHhKhShOh | KhHhShHhKhKhShHk | " +
              std::string(fill ? "KhKhShShSsSsSSSS" : "KhHhShKhOhKhSgSh"));
  w.Bass(kBassCh, 0, chords, "RoRoRoRoRoRoRoRo");
  w.Arps(kChordCh, 0, chords, "X-------X-------", 24);
  Riff(w, chords, 48);
  return p;
}

// ---- Positions 9 to 11: the main theme ----

Pattern Theme(std::string_view chords, std::string_view melody, bool fill) {
  Pattern p{};
  PatternWriter w(p);
  w.SetLevel(68);
  w.Drums(kDrumCh, 0,
          std::string(kGrooveDrums) + std::string(kGrooveDrums) + std::string(kGrooveDrums) +
              std::string(fill ? kGrooveFill : kGrooveDrums));
  w.Bass(kBassCh, 0, chords, kGrooveBass);
  w.Arps(kChordCh, 0, chords, "X--X--X--X--X-X-", 26);
  w.Line(kLeadCh, 0, kLead, melody, 44);
  return p;
}

// ---- Positions 12 and 13: the variation, half time ----

Pattern Variation(std::string_view chords, std::string_view melody) {
  Pattern p{};
  PatternWriter w(p);
  w.SetLevel(64);
  w.Drums(kDrumCh, 0, "K.h.h.h.S.h.h.hk | K.h.h.h.S.h.h.h. | K.h.h.h.S.h.h.hk | K.h.h.h.S.h.S.SS");
  w.Bass(kBassCh, 0, chords, "R.....r.R.....O.");
  w.Arps(kChordCh, 0, chords, "X-------X---X---", 26);
  w.Line(kLeadCh, 0, kLead, melody, 50);
  return p;
}

// ---- Positions 14 and 15: build-up, denser and louder ----

Pattern BuildUp(bool second) {
  Pattern p{};
  PatternWriter w(p);
  w.SetLevel(second ? 68 : 64);
  if (!second) {
    w.Drums(kDrumCh, 0,
            "K.h.S.h.K.h.S.h. | K.h.S.h.K.h.S.h. | K.s.S.s.K.s.S.s. | K.S.S.S.K.S.S.S.");
    w.Bass(kBassCh, 0, "F G Am Am", "R.R.R.R.R.R.R.R.");
    // Each bar climbs its chord and falls back a little less far than it rose.
    w.Line(kLeadCh, 0, kLead,
           "A4@46 - C5 - F5 - - - ~ ~ E5 - C5 - - - | B4 - D5 - G5 - - - ~ ~ F5 - D5 - - - |"
           "C5 - E5 - A5 - - - ~ ~ G5 - E5 - - - | E5 - - - A5 - - - ~ ~ ~ ~ B5 - - -");
    w.Arps(kChordCh, 0, "F G Am Am", "X---X---X---X---", 26);
  } else {
    w.Drums(kDrumCh, 0,
            "K.S.S.S.K.S.S.S. | K.S.S.S.K.S.S.S. | K.SSK.SSK.SSK.SS | SSSSSSSSSSSSSSSS");
    w.Bass(kBassCh, 0, "F G E E", "RRRRRRRRRRRRRRRR");
    w.Line(kLeadCh, 0, kLead,
           "A5@54 - - - F5 - A5 - C5 - F5 - A5 - ~ ~ | B5 - - - G5 - B5 - D5 - G5 - B5 - ~ ~ |"
           "G#5 - - - ~ ~ ~ ~ E5 - G#5 - B5 - ~ ~ | G#5 - - - ~ ~ /B5 - ~ ~ ~ ~ ~ ~ ~ ~");
    w.Arps(kChordCh, 0, "F G E E", "X-X-X-X-X-X-X-X-", 30);
  }
  return p;
}

// ---- Position 16: the lead-in to the climax, over E ----

Pattern LeadIn() {
  Pattern p{};
  PatternWriter w(p);
  w.SetLevel(70);
  w.Drums(kDrumCh, 0, "K...K...K...K... | K...K...K...K... | K...K...K...K.k. | L.L.M.M.T.T.SSSS");
  w.Bass(kBassCh, 0, "E E E E", "R.o.R.o.R.o.R.o.");
  w.Arps(kChordCh, 0, "E E E E", "X-------X-------", 34);
  w.Line(kLeadCh, 0, kLead,
         "B4@42 - - - E5 - - - G#5 - - - B5 - - - | A5 - - - G#5 - - - F5 - - - E5 - - - |"
         "D5 - - - ~ ~ ~ ~ C5 - - - B4 - - - | G#4 - - - ~ ~ ~ ~ ~ ~ ~ ~ ^ . . .");
  return p;
}

// ---- Positions 17 to 25: the climax; hats on the odd rows, where the screen strobes ----
// Each opens with a crash that rings through the first half bar. The low theme and the
// variation sit a little under the high theme; the variation has its own groove and ends on a
// breakdown bar, hats and a snare roll over a held bass, before the high theme comes back.

enum class Beat { kStraight, kSyncopated };
enum class Ending { kBar, kFill, kBreakdown };

Pattern Climax(std::string_view chords, std::string_view melody, int level, Beat beat,
               Ending ending) {
  Pattern p{};
  PatternWriter w(p);
  w.SetLevel(level);
  const std::string bar = beat == Beat::kStraight ? "KHOHSHOHKHKHSHOH" : "KHOHSHKHOHKHSHOH";
  const std::string last = ending == Ending::kFill        ? "KHSHKHSHSSSSSSSS"
                           : ending == Ending::kBreakdown ? ".H.H.H.H.HsHsSSS"
                                                          : bar;
  w.Drums(kDrumCh, 0, "X......." + bar.substr(8) + bar + bar + last);
  const std::string_view bass = beat == Beat::kStraight ? "R.rRO.rRR.rRO.FO" : "R.O.rRO.R.O.rRFO";
  if (ending == Ending::kBreakdown) {
    w.Bass(kBassCh, 0, std::string(chords).substr(0, std::string(chords).rfind(' ')), bass);
    w.Bass(kBassCh, 48, std::string(chords).substr(std::string(chords).rfind(' ') + 1),
           "R---------------");
  } else {
    w.Bass(kBassCh, 0, chords, bass);
  }
  w.Arps(kChordCh, 0, chords, "X---X---X---X---", 30);
  w.Line(kLeadCh, 0, kLead, melody, 60);
  return p;
}

// ---- Position 26: the outro, F G E and home to A minor at row 48 ----

Pattern Outro() {
  Pattern p{};
  PatternWriter w(p);
  w.SetLevel(62);
  w.Drums(kDrumCh, 0, "C............... | K.......K....... | K.......K...S.SS | C...............");
  w.Bass(kBassCh, 0, "F G E Am",
         "R-------------r- | R-------------r- | R-------------r- | R---------------");
  for (int bar = 0; bar < 4; ++bar) {
    constexpr std::string_view kChords[] = {"F", "G", "E", "Am"};
    w.Pad(kChordCh, 16 * bar, kChords[bar], 48);
  }
  // The last A holds a moment, then fades with the rest.
  w.Line(kLeadCh, 0, kLead,
         "A5@48 - - - ~ ~ ~ ~ G5 - F5 - E5 - - - | D5 - - - ~ ~ ~ ~ B4 - - - D5 - - - |"
         "B4 - - - ~ ~ ~ ~ G#4 - - - ~ ~ ~ ~ |"
         "A4 - ~ ~ !A01 !A01 !A01 !A01 !A01 !A01 !A01 ^ . . . .");
  // Every channel dies away after the last chord, and is silent from row 59: the presentation
  // stops at row 61, on silence.
  for (int row = 49; row < 59; ++row) {
    for (int ch : {kDrumCh, kBassCh, kChordCh}) w.Effect(ch, row, 0xA, 0x01);
  }
  for (int ch : {kDrumCh, kBassCh, kChordCh}) w.Effect(ch, 59, 0xC, 0);
  return p;
}

}  // namespace

Module ComposeSong() {
  Module m;
  m.title = "vilkuset";
  m.samples = SynthesizeInstruments();
  auto add = [&m](const Pattern& p) {
    m.patterns.push_back(p);
    return static_cast<int>(m.patterns.size()) - 1;
  };
  const int credits1 = add(CreditsFirst()), credits2 = add(CreditsSecond());
  const int groove = add(Groove(false)), groove_chords = add(Groove(true));
  const int pause = add(Break()), tension = add(Tension());
  const int drive1 = add(Drive("Am F Am G", 64, false)),
            drive2 = add(Drive("Am F Am G", 67, false));
  const int drive3 = add(Drive("Am F G E", 70, true));
  const int theme_a = add(Theme("Am F C G", kThemeA, false));
  const int theme_b = add(Theme("Am F G E", kThemeB, false));
  const int theme_a_fill = add(Theme("Am F C G", kThemeA, true));
  const int variation_a = add(Variation(kVariationChordsA, kVariationA));
  const int variation_b = add(Variation(kVariationChordsB, kVariationB));
  const int build1 = add(BuildUp(false)), build2 = add(BuildUp(true));
  const int lead_in = add(LeadIn());
  using enum Beat;
  using enum Ending;
  const int low_a = add(Climax("Am F C G", kThemeA, 70, kStraight, kBar));
  const int low_b = add(Climax("Am F G E", kThemeB, 70, kStraight, kBreakdown));
  const int top_a = add(Climax("Am F C G", kThemeHighA, 75, kStraight, kBar));
  const int top_b = add(Climax("Am F G E", kThemeHighB, 75, kStraight, kBar));
  const int top_var_a = add(Climax(kVariationChordsA, kVariationA, 72, kSyncopated, kBar));
  const int top_var_b = add(Climax(kVariationChordsB, kVariationB, 72, kSyncopated, kBreakdown));
  const int top_a_fill = add(Climax("Am F C G", kThemeHighA, 77, kStraight, kFill));
  const int outro = add(Outro());
  m.order = {credits1,  credits2,  groove,  groove_chords, pause,        tension,     drive1,
             drive2,    drive3,    theme_a, theme_b,       theme_a_fill, variation_a, variation_b,
             build1,    build2,    lead_in, low_a,         low_b,        top_a,       top_b,
             top_var_a, top_var_b, top_a,   top_b,         top_a_fill,   outro};
  return m;
}

}  // namespace songmaker
