#include "pattern_writer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace songmaker {
namespace {

void Fail(const std::string& what) {
  throw std::invalid_argument("score: " + what);
}

bool IsGap(char c) {
  return c == '|' || std::isspace(static_cast<unsigned char>(c));
}

// Splits at whitespace and at the '|' bar marks.
std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsGap(text[i])) ++i;
    std::size_t j = i;
    while (j < text.size() && !IsGap(text[j])) ++j;
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

// One character a row, without bar marks and spaces.
std::string Steps(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (!IsGap(c)) out.push_back(c);
  }
  return out;
}

int Hex(std::string_view digits) {
  int value = 0;
  for (char c : digits) {
    const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                              : -1;
    if (d < 0) Fail("bad hex digits '" + std::string(digits) + "'");
    value = value * 16 + d;
  }
  return value;
}

// The lowest pitch of class `pitch_class` at or above `lowest`.
int PitchFrom(int pitch_class, int lowest) {
  int p = lowest;
  while (((p % 12) + 12) % 12 != pitch_class) ++p;
  return p;
}

// Vibrato of speed 8 swings about five times a second. Its depth is in period units, and a
// player swings up to two units a unit of depth, so a unit is a larger step of pitch where
// periods are short: `cents` either way is a depth of cents * period / 3462, to the nearest
// unit, at least one.
int VibratoOf(int period, int cents) {
  constexpr int kSpeed = 8;
  return kSpeed << 4 | std::clamp((cents * period + 1731) / 3462, 1, 15);
}

constexpr int kDefaultVibratoCents = 18;

// A tone portamento moves by its speed on each of the five ticks after a row's first; at least
// a gentle 8, and fast enough to reach the note within the row.
int SlideOf(int from_period, int to_period) {
  const int distance = std::abs(from_period - to_period);
  return std::clamp((distance + 4) / 5, 8, 0xFF);
}

// Whether a pitch is a note of A minor's scale (C major's notes).
bool InKey(int pitch) {
  constexpr bool kNatural[12] = {true,  false, true,  false, true,  true,
                                 false, true,  false, true,  false, true};
  return kNatural[((pitch % 12) + 12) % 12];
}

// The seventh a bass plays over a chord: the chord's own, or over a plain triad the one in key.
int Seventh(const Chord& c) {
  return c.seventh == 10 && !InKey(c.root + 10) ? 11 : c.seventh;
}

const int kBassLowest = PitchOf("A1");  // 55 Hz, above the kick's tail
const int kArpLowest = PitchOf("G3");
const int kPadLowest = PitchOf("F2");

}  // namespace

int PitchOf(std::string_view name) {
  static constexpr int kClass[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
    Fail("bad note '" + std::string(name) + "'");
  int pitch = kClass[name[0] - 'A'];
  std::size_t i = 1;
  if (name[i] == '#')
    pitch += 1, ++i;
  else if (name[i] == 'b')
    pitch -= 1, ++i;
  if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) {
    Fail("bad note '" + std::string(name) + "'");
  }
  return pitch + 12 * (name[i] - '0');
}

Chord ChordOf(std::string_view symbol) {
  const std::size_t slash = symbol.find('/');
  const std::string_view name = symbol.substr(0, slash);
  const std::size_t letters = name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1;
  const auto pitch_class = [](std::string_view letter) {
    return (PitchOf(std::string(letter) + "1") + 12) % 12;
  };
  const int root = pitch_class(name.substr(0, letters));
  const std::string_view quality = name.substr(letters);
  // The chord's notes in semitones from its root, the bass's seventh, and whether it is minor.
  struct Quality {
    std::string_view name;
    std::array<int, 3> notes;
    int seventh;
    bool minor;
  };
  static constexpr Quality kQualities[] = {
      {"", {0, 4, 7}, 10, false},     {"m", {0, 3, 7}, 10, true},   {"sus", {0, 5, 7}, 10, false},
      {"7", {0, 4, 10}, 10, false},   {"m7", {0, 3, 10}, 10, true}, {"maj7", {0, 4, 11}, 11, false},
      {"sus2", {0, 2, 7}, 10, false},
  };
  const Quality* q = nullptr;
  for (const Quality& k : kQualities) {
    if (k.name == quality) q = &k;
  }
  if (q == nullptr) Fail("unknown chord '" + std::string(symbol) + "'");
  const int bass = slash == std::string_view::npos ? root : pitch_class(symbol.substr(slash + 1));
  // The two notes other than the bass, as intervals above it, the nearer first.
  std::array<int, 2> above{};
  std::size_t n = 0;
  bool has_bass = false;
  for (int note : q->notes) {
    const int interval = ((root + note - bass) % 12 + 12) % 12;
    if (interval == 0 && !has_bass) {
      has_bass = true;
      continue;
    }
    if (n == above.size()) Fail("the bass of '" + std::string(symbol) + "' is none of its notes");
    above[n++] = interval;
  }
  if (!has_bass) Fail("the bass of '" + std::string(symbol) + "' is none of its notes");
  std::sort(above.begin(), above.end());
  return {root, bass, above[0] << 4 | above[1], q->seventh, q->minor};
}

std::vector<Chord> ChordsOf(std::string_view line) {
  std::vector<Chord> out;
  for (std::string_view bar : Tokens(line)) {
    const std::size_t plus = bar.find('+');
    const Chord first = ChordOf(bar.substr(0, plus));
    out.push_back(first);
    out.push_back(plus == std::string_view::npos ? first : ChordOf(bar.substr(plus + 1)));
  }
  return out;
}

int PatternWriter::Scaled(int volume) const {
  return std::min(64, (volume * level_ * gain_ + 5000) / 10000);
}

Cell& PatternWriter::At(int channel, int row) {
  if (channel < 0 || channel >= kChannels || row < 0 || row >= kRows) {
    Fail("cell " + std::to_string(channel) + ":" + std::to_string(row) + " outside the pattern");
  }
  return pattern_[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel)];
}

void PatternWriter::Note(int channel, int row, const Instrument& inst, int pitch, int volume) {
  const int note = pitch - 12 * (inst.octave_shift + 1);
  if (note < 0 || note >= kNoteCount) Fail("pitch " + std::to_string(pitch) + " out of range");
  Cell& cell = At(channel, row);
  cell.note = note;
  cell.sample = inst.slot;
  if (volume >= 0) Effect(channel, row, 0xC, Scaled(volume));
}

void PatternWriter::Drum(int channel, int row, const Instrument& drum, int volume) {
  Cell& cell = At(channel, row);
  cell.note = drum.fixed_note;
  cell.sample = drum.slot;
  if (volume >= 0) Effect(channel, row, 0xC, Scaled(volume));
}

void PatternWriter::Effect(int channel, int row, int effect, int param) {
  Cell& cell = At(channel, row);
  if ((cell.effect != 0 || cell.param != 0) && (cell.effect != effect || cell.param != param)) {
    Fail("two effects in cell " + std::to_string(channel) + ":" + std::to_string(row));
  }
  cell.effect = effect;
  cell.param = param;
}

void PatternWriter::Line(int channel, int row, const Instrument& inst, std::string_view tokens,
                         int volume) {
  int period = 0;  // of the note sounding, for the vibrato's depth and the slide's speed
  int cents = kDefaultVibratoCents;
  const std::vector<std::string_view> all = Tokens(tokens);
  // How many rows after token i hold its note on.
  const auto held = [&all](std::size_t i) {
    std::size_t n = 0;
    while (i + n + 1 < all.size() && (all[i + n + 1] == "-" || all[i + n + 1] == "~" ||
                                      all[i + n + 1] == "v" || all[i + n + 1] == "_")) {
      ++n;
    }
    return n;
  };
  for (std::size_t i = 0; i < all.size(); ++i) {
    std::string_view t = all[i];
    std::string_view effect;
    if (const auto bang = t.find('!'); bang != std::string_view::npos) {
      effect = t.substr(bang + 1);
      t = t.substr(0, bang);
      if (effect.size() != 3) Fail("bad effect '" + std::string(effect) + "'");
    }
    if (const auto at = t.find('@'); at != std::string_view::npos) {
      volume = std::stoi(std::string(t.substr(at + 1)));
      t = t.substr(0, at);
    }
    if (const auto percent = t.find('%'); percent != std::string_view::npos) {
      cents = std::stoi(std::string(t.substr(percent + 1)));
      t = t.substr(0, percent);
    } else if (t.size() > 1 && t != "-" && t != ".") {
      cents = kDefaultVibratoCents;  // each note its own width
    }
    if (t == "~") {
      if (period == 0) Fail("vibrato with no note");
      Effect(channel, row, 0x4, VibratoOf(period, cents));
    } else if (t == "v") {
      if (period == 0) Fail("vibrato with no note");
      Effect(channel, row, 0x6, 0x01);  // the vibrato goes on as set, the volume falls
    } else if (t == "_") {
      Effect(channel, row, 0xA, 0x01);
    } else if (t == "^") {
      Effect(channel, row, 0xC, 0);
    } else if (!t.empty() && t[0] == '/') {
      if (period == 0) Fail("slide with no note");
      Cell& cell = At(channel, row);
      cell.note = PitchOf(t.substr(1)) - 12 * (inst.octave_shift + 1);
      if (cell.note < 0 || cell.note >= kNoteCount) Fail("slide out of range");
      const int target = PeriodOfNote(cell.note);
      Effect(channel, row, 0x3, SlideOf(period, target));
      period = target;
    } else if (!t.empty() && t != "-" && t != ".") {
      // A long note (six rows or more) carries an accent.
      const bool accent = volume >= 0 && held(i) >= 5;
      Note(channel, row, inst, PitchOf(t), accent ? std::min(64, volume + volume / 8) : volume);
      period = PeriodOfNote(At(channel, row).note);
    }
    if (!effect.empty()) Effect(channel, row, Hex(effect.substr(0, 1)), Hex(effect.substr(1)));
    ++row;
  }
}

namespace {

// How hard a hat or a snare lands at `row`: full on the beat, less on the eighth between,
// least on the sixteenths.
int Lean(int row, int volume) {
  constexpr int kPercent[4] = {100, 70, 85, 75};
  return (volume * kPercent[row % 4] + 50) / 100;
}

}  // namespace

void PatternWriter::Drums(int channel, int row, std::string_view hits) {
  const std::string steps = Steps(hits);
  for (std::size_t i = 0; i < steps.size(); ++i, ++row) {
    const char c = steps[i];
    const char next = i + 1 < steps.size() ? steps[i + 1] : '.';
    if ((c == 'K' || c == 'k' || c == 'X') && (next == 'H' || next == 'h')) {
      Drum(channel, row, c == 'X' ? kKickSnareHat : kKickHat, c == 'X' ? 64 : c == 'K' ? 60 : 44);
      ++i, ++row;  // the hat is in the kick's sample
      continue;
    }
    switch (c) {
      case 'K':
        Drum(channel, row, kKick, 60);
        break;
      case 'k':
        Drum(channel, row, kKick, 44);
        break;
      case 'S':
        Drum(channel, row, kSnare, 60);
        break;
      case 's':
        Drum(channel, row, kSnare, Lean(row, 36));
        break;
      case 'g':
        Drum(channel, row, kSnare, Lean(row, 18));
        break;
      case 'R':  // the cell's effect is the retrigger: the snare's own volume
        Drum(channel, row, kSnare);
        Effect(channel, row, 0xE, 0x93);
        break;
      case 'd':  // the ghost's own volume, for the same reason
        Drum(channel, row, kGhostSnare);
        Effect(channel, row, 0xE, 0xD3);
        break;
      case 'H':
        Drum(channel, row, kClosedHat, Lean(row, 60));
        break;
      case 'h':
        Drum(channel, row, kClosedHat, Lean(row, 44));
        break;
      case 'O':
        Drum(channel, row, kOpenHat, Lean(row, 52));
        break;
      case 'o':
        Drum(channel, row, kOpenHat, Lean(row, 28));
        break;
      case 'L':
        Note(channel, row, kTom, PitchOf("G2") - 12, 56);
        break;
      case 'M':
        Note(channel, row, kTom, PitchOf("C3") - 12, 52);
        break;
      case 'T':
        Note(channel, row, kTom, PitchOf("F3") - 12, 48);
        break;
      case '^':
        Effect(channel, row, 0xC, 0);
        break;
      case '.':
        break;
      default:
        Fail(std::string("unknown drum '") + c + "'");
    }
  }
}

void PatternWriter::Bass(int channel, int row, std::string_view chords, std::string_view rhythm) {
  const std::string steps = Steps(rhythm);
  const std::vector<Chord> halves = ChordsOf(chords);
  const std::size_t rows = steps.size() == 16 ? 8 * halves.size() : steps.size();
  for (std::size_t i = 0; i < rows; ++i) {
    const Chord& chord = halves.at(i / 8);
    const Chord& next = halves.at(std::min(i / 8 + 1, halves.size() - 1));
    const int root = PitchFrom(chord.bass, kBassLowest);
    const char c = steps[i % steps.size()];
    const bool accent = std::isupper(static_cast<unsigned char>(c)) != 0;
    const int volume = accent ? 44 : 32;
    const int r = row + static_cast<int>(i);
    switch (std::tolower(static_cast<unsigned char>(c))) {
      case 'r':
        Note(channel, r, kBass, root, volume);
        break;
      case 'o':
        Note(channel, r, kBass, root + 12, volume);
        break;
      case 'f':
        Note(channel, r, kBass, PitchFrom((chord.root + 7) % 12, root), volume);
        break;
      case '3':
        Note(channel, r, kBass, PitchFrom((chord.root + (chord.minor ? 3 : 4)) % 12, root), volume);
        break;
      case '7':
        Note(channel, r, kBass, PitchFrom((chord.root + Seventh(chord)) % 12, root), volume);
        break;
      case 'u':
        // The note a step above in the key: a neighbour that colours a long pedal.
        Note(channel, r, kBass, InKey(root + 1) ? root + 1 : root + 2, volume);
        break;
      case 'n': {
        // A whole step under, or a half step where the whole step leaves the key.
        const int target = PitchFrom(next.bass, kBassLowest);
        const int to = InKey(target - 2) ? target - 2 : target - 1;
        Note(channel, r, kBass, to < kBassLowest ? to + 12 : to, volume);
        break;
      }
      case '^':
        Effect(channel, r, 0xC, 0);
        break;
      case '-':
      case '.':
        break;
      default:
        Fail(std::string("unknown bass step '") + c + "'");
    }
  }
}

void PatternWriter::Arps(int channel, int row, std::string_view chords, std::string_view rhythm,
                         int volume) {
  const std::string steps = Steps(rhythm);
  const std::vector<Chord> halves = ChordsOf(chords);
  const std::size_t rows = steps.size() == 16 ? 8 * halves.size() : steps.size();
  bool first = true;
  for (std::size_t i = 0; i < rows; ++i) {
    const Chord& chord = halves.at(i / 8);
    char c = steps[i % steps.size()];
    const int r = row + static_cast<int>(i);
    // A chord that changes at the half bar is struck there, else its first note would be the
    // last chord's.
    if (c == '-' && i % 8 == 0 && i > 0 &&
        (halves[i / 8 - 1].bass != chord.bass || halves[i / 8 - 1].arpeggio != chord.arpeggio)) {
      c = 'X';
    }
    if (c == 'X' && first) {
      // The first strike picks the sample and sets the volume, which takes the cell's effect,
      // so it sounds the root alone for a row; later strikes keep that volume and arpeggiate.
      Note(channel, r, kArp, PitchFrom(chord.bass, kArpLowest), volume);
      first = false;
    } else if (c == 'X') {
      Note(channel, r, kArp, PitchFrom(chord.bass, kArpLowest));
      At(channel, r).sample = 0;
      Effect(channel, r, 0x0, chord.arpeggio);
    } else if (c == '-') {
      Effect(channel, r, 0x0, chord.arpeggio);
    } else if (c == '^') {
      Effect(channel, r, 0xC, 0);
    } else if (c != '.') {
      Fail(std::string("unknown arpeggio step '") + c + "'");
    }
  }
}

void PatternWriter::Pad(int channel, int row, std::string_view chord, int volume) {
  const Chord c = ChordOf(chord);
  Note(channel, row, c.minor ? kMinorPad : kMajorPad, PitchFrom(c.root, kPadLowest), volume);
}

}  // namespace songmaker
