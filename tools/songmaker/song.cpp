// The score. A minor with a turn to C major, 125 beats a minute, a bar of 16 rows, a chord a
// bar or two. Channels as an Amiga pans them: 0 drums and 3 chords on the left, 1 bass and
// 2 lead on the right, so that every band of the spectrum has a part on each side.
#include "song.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "instruments.h"
#include "pattern_writer.h"

namespace songmaker {
namespace {

constexpr int kDrumCh = 0, kBassCh = 1, kLeadCh = 2, kChordCh = 3;

// Every volume of the song, in percent, on top of each section's level: as loud as released
// modules play, the true peak still 3 dB under full scale.
constexpr int kSongGain = 133;

std::string Bars(std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
  return std::string(a) + " | " + std::string(b) + " | " + std::string(c) + " | " + std::string(d);
}

// ---- The main theme, over Am F C G and then Am F G E, with passing chords ----
// Long notes take their vibrato from the second or third row to their end; phrases end on a
// cut, so the lead breathes between them.

// The head's signature, which comes back at the climax's turns: a dotted note, a short one, and
// a leap of a sixth bent up into a long note.
constexpr std::string_view kThemeA1 = "A4 - - C5 /A5 - ~ ~ ~ ~ G5 - E5 - D5 -";
constexpr std::string_view kThemeA2 = "C5 - ~ ~ ~ A4 - - - F5 - ~ ~ v E5 ^";
constexpr std::string_view kThemeA3 = "E5 - ~ ~ ~ ~ D5 - C5 - - ^ E5 - G5 -";
constexpr std::string_view kThemeA4 = "G5 - ~ ~ ~ ~ v v F5 - E5 - D5 - v ^";
constexpr std::string_view kThemeB1 = "C5 - ~ ~ ~ ~ B4 - A4 - ~ ^ E5 - - -";
constexpr std::string_view kThemeB2 = "F5 - ~ ~ ~ ~ E5 - D5 - ~ ^ C5 - - ^";
constexpr std::string_view kThemeB3 = "B4 - ~ ~ ~ D5 - - - G5 - ~ ~ F5 D5 -";
constexpr std::string_view kThemeB4 = "E5 - ~ ~ ~ ~ ~ ~ v v v v ^ . G#4 B4";

// ---- The variation, over F G Em Am and then Dm Em F E, with sevenths ----

constexpr std::string_view kVariationChordsA = "Fmaj7 G Em7 Am";
constexpr std::string_view kVariationChordsB = "Dm7 Em7 F+Fmaj7 E+Am";
constexpr std::string_view kVariationA =
    "A5 - ~ ~ ~ ~ ~ ~ G5 - F5 - - E5 ^ C5 | D5 - ~ ~ ~ ~ ~ B4 - - D5 - G5 - v ^ |"
    "G5 - ~ ~ ~ ~ ~ ~ F#5 - E5 - B4 ^ . B4 | C5 - ~ ~ ~ ~ ~ ~ v v v v E5 - - ^";
constexpr std::string_view kVariationB =
    "F5 - ~ ~ ~ ~ ~ ~ E5 - D5 - - A4 ^ F#5 | G5 - ~ ~ ~ ~ ~ ~ F#5 - E5 - B4 - v ^ |"
    "A5 - ~ ~ ~ ~ ~ G5 - - F5 - C5 ^ . C5 | B4 - ~ ~ ~ ~ G#4 - A4 - ~ ~ ~ ~ v ^";

constexpr std::string_view kGrooveBass = "R..r..R.O.^.R.F.";
constexpr std::string_view kGrooveDrums = "K.h.S..hK.K.S.h.";
constexpr std::string_view kGrooveGhosts = "K.h.S.ghK.K.S.hd";
constexpr std::string_view kGrooveFill = "K.h.S.hhK.S.RsSS";

// ---- Positions 0 and 1: the credits light on fixed rows, each row a chord hit ----

struct Hit {
  int row;
  std::string_view chord;
  std::string_view lead;  // a chord tone on the lead, or "C" for the chord with a crash there
  int level;              // percent: the hits grow into the groove
};

// Between the hits the bass and the lead die away and the chord rings on, softly, so the intro
// never falls silent.
void Hits(PatternWriter& w, std::initializer_list<Hit> hits) {
  for (const Hit& h : hits) {
    w.SetLevel(h.level * 9 / 10);  // the intro stays well under the climax
    w.Drum(kDrumCh, h.row, kKick, 48);
    const Chord c = ChordOf(h.chord);
    w.Note(kBassCh, h.row, kBass, PitchOf("A1") + (c.root - 9 + 12) % 12, 40);
    w.Pad(kChordCh, h.row, h.chord, 44);
    if (h.lead == "C") {  // the chord with a crash in it, over the pad that rings on
      w.Drum(kLeadCh, h.row, ChordOf(h.chord).minor ? kMinorCrashPad : kMajorCrashPad, 40);
    } else {
      w.Note(kLeadCh, h.row, kLead, PitchOf(h.lead), 30);
    }
  }
  int since = 0;
  for (int row = 0; row < kRows; ++row, ++since) {
    bool hit_row = false;
    for (const Hit& h : hits) hit_row = hit_row || h.row == row;
    if (hit_row) {
      since = 0;
      continue;
    }
    w.Effect(kBassCh, row, 0xA, 0x01);
    w.Effect(kLeadCh, row, 0xA, 0x01);
    if (since % 4 == 3) w.Effect(kChordCh, row, 0xA, 0x01);
  }
}

Pattern CreditsFirst() {
  Pattern p{};
  PatternWriter w(p, kSongGain);
  Hits(w, {{0, "Am", "C", 49},
           {16, "F", "C5", 53},
           {28, "G", "D5", 54},
           {32, "Am", "C", 58},
           {48, "F", "A4", 60},
           {60, "E", "B4", 61}});
  // Speed 6 and tempo 125 are where every player starts; set again so a restart is the same.
  w.Effect(kDrumCh, 1, 0xF, 6);
  w.Effect(kDrumCh, 2, 0xF, 125);
  return p;
}

Pattern CreditsSecond() {
  Pattern p{};
  PatternWriter w(p, kSongGain);
  Hits(w, {{0, "Am", "C", 63},
           {16, "F", "A5", 66},
           {28, "G", "B4", 68},
           {32, "C", "C", 71},
           {48, "E", "G#4", 76}});
  w.SetLevel(64);
  w.Drums(kDrumCh, 56, "g.g.s.sR");  // the groove's count-in, rising to a roll
  return p;
}

// ---- Positions 2 and 3: the groove, drums and bass, the lead answering at the ends of lines ----

Pattern Groove(bool with_chords) {
  Pattern p{};
  PatternWriter w(p, kSongGain);
  const int level = with_chords ? 66 : 62;
  w.SetLevel(level);
  w.Drums(
      kDrumCh, 0,
      Bars(kGrooveDrums, kGrooveGhosts, kGrooveDrums, with_chords ? kGrooveFill : kGrooveGhosts));
  w.Bass(kBassCh, 0, "Am F C/E G", kGrooveBass);
  if (with_chords) {
    w.Arps(kChordCh, 0, "Am F C/E G", "X--X--X--X--X-X-", 28);
    // Each answer ends before the next chord comes in.
    w.Line(kLeadCh, 24, kLead, "A4@28 - C5 - E5 - ~ ^");
    w.Line(kLeadCh, 48, kLead, "E5@30 - ~ ~ ~ ~ D5 - B4 - ~ ~ ^ . . .");
  } else {
    w.Line(kLeadCh, 56, kLead, "E5@24 - D5 - C5 - A4 ^");
  }
  return p;
}

// ---- Position 4: the break; drums out, chords and a hint of the theme ----

Pattern Break() {
  Pattern p{};
  PatternWriter w(p, kSongGain);
  w.SetLevel(52);
  for (int bar = 0; bar < 4; ++bar) {
    constexpr std::string_view kChords[] = {"Am", "F", "C", "G"};
    w.Pad(kLeadCh, 16 * bar, kChords[bar], 64);  // the pads right, the melody left
  }
  w.SetLevel(36);  // the bass held under the pads, which have no partner on its side
  w.Bass(kBassCh, 0, "Am F C/E G", "R-------------^.");
  w.SetLevel(52);
  w.Line(kChordCh, 0, kLead,
         "A4@40 - ~ ~ C5 - E5 - ~ ~ ~ v v ^ . G5 | F5 - ~ ~ ~ ~ A4 - ~ ~ v v v ^ . F5 |"
         "E5 - ~ ~ D5 - C5 - ~ ~ v v v ^ . C5 | D5 - ~ ~ ~ ~ B4 - ~ ~ v v v ^ . .");
  w.Drums(kDrumCh, 48, "........L.M.T.TT");
  return p;
}

// ---- Position 5: tension over a pedal E ----

Pattern Tension() {
  Pattern p{};
  PatternWriter w(p, kSongGain);
  w.SetLevel(62);
  w.Drums(kDrumCh, 0, "K.h.K.h.K.h.K.hg | K.h.K.h.K.h.K.h. | K.h.K.h.K.h.K.sS | K.S.K.S.RsRsSSSR");
  w.Bass(kBassCh, 0, "E E E E",
         "R.o.R.o.R.o.U.o. | R.o.R.o.R.o.R.o. | R.o.R.o.R.o.U.o. | R.o.R.o.R.u.R.o.");
  w.Arps(kChordCh, 0, "Fmaj7 E Dm7 E7", "X---X---X---X---", 38);
  w.Line(kLeadCh, 0, kLead,
         "C5@46 - ~ ~ ~ ~ ~ ~ v v v v ^ . B4 C5 | A4 - ~ ~ ~ ~ ~ ~ v v v v ^ . B4 C5 |"
         "D5 - ~ ~ ~ ~ ~ ~ v v v ^ . C5 D5 - | E5 - ~ ~ ~ ~ /G#5 - ~ ~ ~ ~ ~ ~ B5 ^");
  return p;
}

// ---- Positions 6 to 8: driving, something on every row ----
// The lead plays a two-bar motif: a leap up from the chord's root, a rest, a turn off the beat
// and a fall, answered in its second bar. It moves with the chords, climbs an octave's reach in
// position 7 and breaks into a run up the E chord at the end of 8.

constexpr std::string_view kDriveMotif[12] = {
    // Am F Am G
    "A4@54 - E5@42 - ^ D5@38 E5@46 - C5@50 - A4@40 - ^ G4@36 A4@44 -",
    "A4@54 - C5@42 - ^ A4@38 C5@46 - F5@52 - E5@42 - C5@40 - ^ .",
    "A4@54 - E5@42 - ^ D5@38 E5@46 - C5@50 - A4@40 - ^ G4@36 A4@44 -",
    "B4@54 - D5@42 - ^ B4@38 D5@46 - G5@52 - F5@42 - D5@40 - B4@44 ^",
    // Am F Dm E
    "E5@54 - A5@42 - ^ G5@38 A5@46 - E5@50 - C5@40 - ^ B4@36 C5@44 -",
    "C5@54 - F5@42 - ^ E5@38 F5@46 - A5@52 - G5@42 - F5@40 - ^ .",
    "D5@54 - F5@42 - ^ E5@38 F5@46 - A5@50 - F5@40 - ^ E5@36 D5@44 -",
    "B4@54 - E5@42 - ^ D5@38 E5@46 - G#5@52 - ~ ~ B5@48 - ^ .",
    // F G E E
    "F5@56 - C5@42 - ^ A4@38 C5@46 - F5@52 - A5@44 - G5@40 - F5@44 E5@40",
    "D5@56 - B4@42 - ^ G4@38 B4@46 - D5@52 - G5@44 - F5@40 - D5@44 B4@40",
    "E5@56 - B4@42 - ^ G#4@38 B4@46 - E5@52 - G#5@44 - B5@48 - ^ .",
    "B5@58 - ~ ~ ~ ~ v v v v ^ . E5@44 G#5@48 B5@52 ^",
};

Pattern Drive(int nth, std::string_view chords, std::string_view drums, std::string_view bass,
              int level) {
  Pattern p{};
  PatternWriter w(p, kSongGain);
  w.SetLevel(level);
  w.Drums(kDrumCh, 0, drums);
  w.Bass(kBassCh, 0, chords, bass);
  w.Arps(kChordCh, 0, chords, "X-------X-------", 38);
  const std::string_view* m = kDriveMotif + 4 * nth;
  w.Line(kLeadCh, 0, kLead, Bars(m[0], m[1], m[2], m[3]));
  return p;
}

// ---- Positions 9 to 11: the main theme ----

Pattern Theme(std::string_view chords, const std::string& melody, std::string_view last_drums) {
  Pattern p{};
  PatternWriter w(p, kSongGain);
  w.SetLevel(64);
  w.Drums(kDrumCh, 0, Bars(kGrooveDrums, kGrooveGhosts, kGrooveDrums, last_drums));
  w.Bass(kBassCh, 0, chords, "R..r..R.O.^.R.N.");
  w.Arps(kChordCh, 0, chords, "X--X--X--X--X-X-", 32);
  w.Line(kLeadCh, 0, kLead, melody, 42);
  return p;
}

// ---- Positions 12 and 13: the variation, half time ----

Pattern Variation(std::string_view chords, std::string_view melody) {
  Pattern p{};
  PatternWriter w(p, kSongGain);
  w.SetLevel(58);  // half time, and a step back before the build-up
  w.Drums(kDrumCh, 0, "K.h.h.h.S.h.h.hk | K.h.h.h.S.hgh.h. | K.h.h.h.S.h.h.hk | K.h.h.h.S.hgS.RS");
  w.Bass(kBassCh, 0, chords, "R.....r.R.....N.");
  w.Arps(kChordCh, 0, chords, "X-------X---X---", 38);
  w.Line(kLeadCh, 0, kLead, melody, 42);
  return p;
}

// ---- Positions 14 and 15: build-up, denser and louder ----

Pattern BuildUp(bool second) {
  Pattern p{};
  PatternWriter w(p, kSongGain);
  w.SetLevel(second ? 58 : 56);
  if (!second) {
    w.Drums(kDrumCh, 0,
            "K.h.S.h.K.h.S.hg | K.h.S.h.K.h.S.h. | K.s.S.s.K.s.S.s. | K.S.S.S.K.S.R.R.");
    w.Bass(kBassCh, 0, "F G Am Am7/G", "R.R.R.R.R.3.R.N.");
    // Each bar climbs its chord and falls back a little less far than it rose.
    w.Line(kLeadCh, 0, kLead,
           "A4@46 - C5 - F5 - ~ ~ ~ ~ E5 - C5 - ^ A4 | B4 - D5 - G5 - ~ ~ ~ ~ F5 - D5 - ^ B4 |"
           "C5 - E5 - - A5 - ~ ~ ~ ~ ~ ~ v ^ D5 | E5 - - - A5 - ~ ~ ~ ~ ~ ~ B5 - ~ ^");
    w.Arps(kChordCh, 0, "F G Am Am7/G", "X---X---X---X---", 32);
  } else {
    w.Drums(kDrumCh, 0,
            "K.S.S.S.K.S.S.S. | K.S.S.S.K.S.S.S. | K.SSK.SSK.SSK.SS | RSRSRSRSRRRRRRRR");
    w.Bass(kBassCh, 0, "F G E E7", "RRRRRRRRORRRRRNR");
    w.Line(kLeadCh, 0, kLead,
           "A5@54 - ~ ~ F5 - A5 - C5 - F5 - - A5 ~ ^ | B5 - ~ ~ G5 - B5 - D5 - G5 - B5 - ~ ^ |"
           "G#5 - ~ ~ ~ ~ ~ E5 - - G#5 - B5 - ~ ~ | G#5 - ~ ~ ~ ~ /B5 - ~ ~ ~ ~ v v v ^");
    w.Arps(kChordCh, 0, "F G E E7", "X-X-X-X-X-X-X-X-", 38);
  }
  return p;
}

// ---- Position 16: the lead-in to the climax, over E ----

Pattern LeadIn() {
  Pattern p{};
  PatternWriter w(p, kSongGain);
  w.SetLevel(54);
  // Thin at first, bass and lead alone over the kick, so the climax arrives.
  w.Drums(kDrumCh, 0, "K...K...K...K... | K...K...K...K... | K...K...K...K.k. | L.L.M.M.T.T.RRRR");
  w.Bass(kBassCh, 0, "E E E E",
         "R.o.R.o.R.o.R.o. | R.o.R.o.R.o.U.o. | R.o.R.o.R.o.R.o. | R.o.R.o.U.o.R.o.");
  w.Effect(kChordCh, 0, 0xC, 0);  // the build-up's last chord stops
  w.Arps(kChordCh, 32, "E7 E", "X-------X-------", 36);
  w.Line(kLeadCh, 0, kLead,
         "B4@48 - - - E5 - - - G#5 - - - B5 - ~ ^ | A5 - - - G#5 - - - F5 - - - E5 - ~ ^ |"
         "D5 - ~ ~ ~ ~ v ^ C5 - - - A4 - ~ ^ | G#4 - ~ ~ ~ ~ ~ ~ v v v v ^ . . .");
  return p;
}

// ---- Positions 17 to 25: the climax; hats on the odd rows, where the screen strobes ----
// The theme comes back varied, then the high theme on the second lead, a turn to C major with
// a counter-line, a sequence falling by steps over A minor, a climb over Dm7 Em7 Fmaj7 G, and
// the peak. The phrases that open with a crash strike kick and snare together on their first
// row, and the chord channel plays its chord with the crash in it, taking up its arpeggios in
// the second bar. The drums lead: louder than anywhere before, the lead and chords a little
// under the climax's level.

constexpr std::string_view kStraight = "KHOHSHOHKHKHSHOH";
constexpr std::string_view kGhosted = "KHOHSHgHKHKHSHOH";
constexpr std::string_view kPushed = "KHOHSHKHOHKHSHOH";
constexpr std::string_view kDriving = "KHOHSHKHKHOHSHRH";
constexpr std::string_view kRollFill = "KHSHKHSHRHRHRHRH";
constexpr std::string_view kBreakdown = ".H.H.H.H.HsHsHRH";
constexpr std::string_view kHatsAlone = ".H.H.H.H.H.H.H.H";

struct ClimaxPosition {
  std::string_view chords;
  std::string melody;
  const Instrument& lead;
  int level;
  std::string drums;
  std::string_view bass;          // a bar's rhythm, or 64 rows of it
  bool crash;                     // a crash opens it, ringing through the first bar
  std::string_view counter_line;  // on the chord channel instead of arpeggios, or empty
};

Pattern Climax(const ClimaxPosition& c) {
  Pattern p{};
  PatternWriter w(p, kSongGain);
  w.SetLevel(c.level * 4 / 3);  // the drums 2.5 dB over the climax's level
  std::string drums = c.drums;
  if (c.crash) drums[0] = 'X';
  w.Drums(kDrumCh, 0, drums);
  w.SetLevel(c.level * 89 / 100);  // the bass 1 dB under it, so the kick stands out
  w.Bass(kBassCh, 0, c.chords, c.bass);
  w.SetLevel(c.level * 84 / 100);  // the lead and the chords 1.5 dB under it
  const std::string chords(c.chords);
  if (!c.counter_line.empty()) {
    w.Line(kChordCh, 0, kArp, c.counter_line, 44);
  } else if (c.crash) {
    const bool minor = ChordOf(chords.substr(0, chords.find_first_of(" +"))).minor;
    w.SetLevel(c.level);  // at the full level: a held chord is softer than the arpeggios
    w.Drum(kChordCh, 0, minor ? kMinorCrashPad : kMajorCrashPad, 64);
    w.SetLevel(c.level * 84 / 100);
    w.Arps(kChordCh, 16, chords.substr(chords.find(' ') + 1), "X---X---X---X---", 42);
  } else {
    w.Arps(kChordCh, 0, chords, "X---X---X---X---", 42);
  }
  w.Line(kLeadCh, 0, c.lead, c.melody, 56);
  return p;
}

const std::string kStraightBass = "R.r3O.rRR.rRF.N.";
const std::string kPushedBass = "R.O.rRO.R.3.rRN.";
// Over a breakdown the last bar's bass holds.
std::string HeldLastBar(const std::string& bar) {
  return bar + bar + bar + "R---------------";
}
const std::string kStraightBreakdownBass = HeldLastBar(kStraightBass);
// Before the sequence hits, the last bar is the lead's alone over the hats.
const std::string kPushedDropBass = kPushedBass + kPushedBass + kPushedBass + "^...............";

std::vector<ClimaxPosition> ClimaxPositions() {
  const std::string straight(kStraight), ghosted(kGhosted), pushed(kPushed), driving(kDriving);
  const std::string roll(kRollFill);
  return {
      // 17: the theme, its second and fourth bars new; the lead rests and the drums answer
      {"Am+Am7/G Fmaj7 C/E G+G/B",
       Bars(kThemeA1, "A4 - C5 - F5 - ~ ~ ~ A5 - G5 F5 - E5 ^", kThemeA3,
            "G5 - ~ ~ ~ ~ v ^ . . . . . . . B4"),
       kLead, 76, straight + ghosted + straight + roll, kStraightBass, true, ""},
      // 18: its answer, turned; a breakdown over E
      {"Am F+Dm7 G E",
       Bars(kThemeB1, "F5 - ~ ~ E5 - D5 - ~ ^ C5 - D5 - E5 ^",
            "B4 - D5 - G5 - ~ ~ ~ A5 - G5 - F5 D5 -", "E5 - ~ ~ ~ ~ v ^ . . . . . . . D5"),
       kLead, 76, straight + ghosted + straight + std::string(kBreakdown), kStraightBreakdownBass,
       false, ""},
      // 19 and 20: the high theme, once, on the second lead, opening with the head's signature
      {"Am F+Dm7 C/E G",
       "E5 - - C5 /A5%24 - ~ ~ ~ ~ G5 - E5 - D5 E5 | F5 - ~ ~ ~ ~ E5 - F5 - A5 - ~ ~ G5 ^ |"
       "G5 - ~ ~ ~ ~ E5 ^ . . . . . . . E5 | F5 - ~ ~ ~ ~ /G5 - ~ ~ ~ ~ A5 - G5 ^",
       kHorn, 77, straight + ghosted + straight + pushed, kStraightBass, true, ""},
      {"Am F Dm7 G7",
       "A5%24 - ~ ~ ~ ~ G5 - A5 - ~ ~ E5 - ^ E5 | F5 - ~ ~ ~ ~ G5 - A5 - ~ ~ ~ ~ v ^ |"
       "A4 - D5 - F5 - A5 - ~ ~ ~ ~ G5 - F5 - | G5 - ~ ~ v ^ . . . . . . . . D5 B4",
       kHorn, 77, straight + ghosted + straight + roll, kStraightBass, false, ""},
      // 21 and 22: C major, with its own pushed groove; a counter-line under the second half,
      // a third or a sixth under the lead, answering where it rests
      {"C G/B Am7 Em/G",
       "E5 - ~ ~ G5 - E5 D5 - - C5 - D5 - E5 ^ | D5 - ~ ~ ~ ~ v ^ . . . . . . . B4 |"
       "C5 - ~ ~ E5 - A5 - ~ ~ G5 - E5 - C5 ^ | B4 - ~ ~ ~ ~ v v D5 - E5 - G5 - ~ ^",
       kLead, 74, pushed + pushed + pushed + ghosted, kPushedBass, true, ""},
      {"Fmaj7 C/E Dm7 Esus+E",
       "A5 - ~ ~ ~ ~ G5 - F5 - E5 - C5 - ~ ^ | G5 - ~ ~ ~ ~ E5 ^ . . . . . . . E5 |"
       "F5 - ~ ~ A5 - ~ ~ G5 - F5 - E5 - D5 ^ | E5 - ~ ~ ~ ~ ~ ~ v v v v v v ^ .",
       kLead, 74, pushed + pushed + pushed + std::string(kHatsAlone), kPushedDropBass, false,
       "C5 - - - - - - - A4 - - - - - - - | E5 - - - - - - - C5 - D5 - E5 - G5 - |"
       "D5 - - - - - - - C5 - - - - - - - | ^"},
      // 23: a sequence that falls a step a bar, each bar leaping up and off the beat
      {"Am Am7/G Fmaj7 E7",
       "E5%24 - ~ ~ A5 - - B5 - ~ ~ A5 - G5 E5 ^ | D5 - ~ ~ G5 - - A5 - ~ ~ G5 - E5 D5 ^ |"
       "C5 - ~ ~ F5 - - G5 - ~ ~ F5 - E5 C5 ^ | B4 - ~ ~ ~ ~ D5 G#5 ^ . . . . . . . .",
       kHorn, 77, straight + driving + straight + roll, kStraightBass, true, ""},
      // 24: the climb, the chord channel answering in long notes, a third or a sixth under
      {"Dm7 Em7 Fmaj7 G+G/B",
       "A5 - ~ ~ G5 - F5 - E5 - ~ ~ D5 - C5 ^ | B5 - ~ ~ A5 - G5 ^ . . . . . . . B4 |"
       "C5 - ~ ~ E5 - A5 - - G5 - ~ ~ E5 - ^ | D5 - ~ ~ ~ ~ G5 - B5 - ~ ~ ~ ~ v ^",
       kHorn, 77, driving + driving + driving + roll, kPushedBass, false,
       "F4 - - - - - - - A4 - - - - - - - | G4 - - - - - - - B4 - C5 - D5 - E5 - |"
       "A4 - - - - - - - C5 - - - - - - - | B4 - - - - - - - D5 - - - - - - -"},
      // 25: the peak, the head's signature leaping to C6; a climb to D6 and the top E6 over E
      {"Am F C/E G+E",
       "A5%26 - - E5 /C6%26 - ~ ~ ~ ~ B5 - A5 - G5 E5 | F5 - ~ ~ A5 - G5 ^ . . . . . . . D5 |"
       "E5 - ~ G5 - A5 - ~ C6 - ~ B5 - C6 D6 - | - ~ ~ ~ ~ ~ C6 D6 /E6 - ~ ~ ~ v v ^",
       kHighHorn, 88, driving + driving + driving + roll, kStraightBass, true, ""},
  };
}

// ---- Position 26: the outro, F and D minor to E, home to A minor at row 32 ----

// Lowers a channel's volume from what its note at `row` set to a whisper over `rows` rows, by
// the same number of decibels each row, as a struck chord rings out; then cuts it.
void RingOut(Pattern& p, PatternWriter& w, int channel, int row, int rows) {
  const double volume = p[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel)].param;
  for (int i = 1; i <= rows; ++i) {
    const double left = volume * std::pow(2.0 / volume, static_cast<double>(i) / rows);
    w.Effect(channel, row + i, 0xC, std::max(1, static_cast<int>(std::lround(left))));
  }
  w.Effect(channel, row + rows + 1, 0xC, 0);
}

Pattern Outro() {
  Pattern p{};
  PatternWriter w(p, kSongGain);
  constexpr int kLevel = 62;
  w.SetLevel(kLevel);
  w.Drums(kDrumCh, 0, "................ | K.......K...S.Rs");
  // Crashes on the drum channel: C major's over F (an Fmaj9), A minor's on the last chord.
  w.Drum(kDrumCh, 0, kMajorCrashPad, 56);
  w.Drum(kDrumCh, 32, kMinorCrashPad, 56);
  constexpr int kBassLevel = 44;  // held under the pads, which have no partner on its side
  w.SetLevel(kBassLevel);
  w.Bass(kBassCh, 0, "F Dm7+E Am", "R-------------n- | R-------R------- | R---------------");
  w.SetLevel(kLevel);
  w.Pad(kChordCh, 0, "F", 64);
  w.Pad(kChordCh, 16, "Dm", 62);
  w.Pad(kChordCh, 24, "E", 62);
  w.Pad(kChordCh, 32, "Am", 64);
  // The last A lands at row 32 and rings out with the chord and the bass to row 57.
  w.Line(kLeadCh, 0, kLead,
         "A5@34 - ~ ~ ~ ~ v v G5 - F5 - E5 - - ^ | D5 - ~ ~ ~ ~ C5 - B4 - ~ ~ G#4 - B4 ^ |"
         "A4");
  RingOut(p, w, kLeadCh, 32, 25);
  RingOut(p, w, kBassCh, 32, 25);
  RingOut(p, w, kChordCh, 32, 25);
  RingOut(p, w, kDrumCh, 32, 12);  // the crash sample's own end, at row 45, reached softly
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
  const int drive1 = add(Drive(0, "Am F Am G",
                               "KhHhShHhKhKhShHh | KhHhShKhHhKhShOh | KhHhShHhKhKhShHk | "
                               "KhHhShKhOhKhSgSh",
                               "RoRoRoRoRoRoRoRo", 64));
  const int drive2 = add(Drive(1, "Am F Dm E",
                               "KhHhShHhKhKhShHh | KhHhShKhHhKhSdOh | KhHhShHhKhKhShHk | "
                               "KhHhShKhOhKhRgSh",
                               "RoRoRo3oRoFoRoNo", 67));
  const int drive3 = add(Drive(2, "F G E E",
                               "KhHhShHhKhKhShHh | KhHhShKhHhKhSdOh | KhHhShHhKhKhShHk | "
                               "KhKhShShRsRsRRRR",
                               "RoRoRo3oRoFoRoNo", 70));
  const int theme_a = add(
      Theme("Am+Am7/G Fmaj7 C/E G", Bars(kThemeA1, kThemeA2, kThemeA3, kThemeA4), kGrooveDrums));
  const int theme_b =
      add(Theme("Am F+Dm7 G E+E7", Bars(kThemeB1, kThemeB2, kThemeB3, kThemeB4), kGrooveGhosts));
  const int theme_a2 = add(Theme("Am+Am7/G F C/E E7+Am",
                                 Bars(kThemeA1, kThemeA2, "E5 - ~ ~ G5 - - - A5 - ~ G5 - E5 - -",
                                      "D5 - ~ ~ B4 - C5 B4 A4 - ~ ~ ~ ~ v ^"),
                                 kGrooveFill));
  const int variation_a = add(Variation(kVariationChordsA, kVariationA));
  const int variation_b = add(Variation(kVariationChordsB, kVariationB));
  const int build1 = add(BuildUp(false)), build2 = add(BuildUp(true));
  const int lead_in = add(LeadIn());
  m.order = {credits1,    credits2,    groove, groove_chords, pause,   tension,
             drive1,      drive2,      drive3, theme_a,       theme_b, theme_a2,
             variation_a, variation_b, build1, build2,        lead_in};
  for (const ClimaxPosition& position : ClimaxPositions()) m.order.push_back(add(Climax(position)));
  m.order.push_back(add(Outro()));
  return m;
}

}  // namespace songmaker
