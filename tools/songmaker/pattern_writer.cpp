#include "pattern_writer.h"

#include <algorithm>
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

// Vibrato of speed 8 swings about five times a second. Its depth is in period units, so a
// unit is a larger step of pitch where periods are short: one unit of depth for every 120 of
// the period keeps the swing within about 30 cents either way in every octave (a player may
// swing up to two units a unit of depth).
int VibratoOf(int period) {
  constexpr int kSpeed = 8;
  return kSpeed << 4 | std::clamp(period / 120, 1, 15);
}

// A tone portamento moves by its speed on each of the five ticks after a row's first; at least
// a gentle 8, and fast enough to reach the note within the row.
int SlideOf(int from_period, int to_period) {
  const int distance = std::abs(from_period - to_period);
  return std::clamp((distance + 4) / 5, 8, 0xFF);
}

const int kBassLowest = PitchOf("E1");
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
  const std::size_t letters = symbol.size() > 1 && (symbol[1] == '#' || symbol[1] == 'b') ? 2 : 1;
  const int root = (PitchOf(std::string(symbol.substr(0, letters)) + "1") + 12) % 12;
  const std::string_view quality = symbol.substr(letters);
  if (quality.empty()) return {root, 0x47, false};
  if (quality == "m") return {root, 0x37, true};
  if (quality == "sus") return {root, 0x57, false};
  Fail("unknown chord '" + std::string(symbol) + "'");
  return {};
}

std::vector<Chord> ChordsOf(std::string_view line) {
  std::vector<Chord> out;
  for (std::string_view t : Tokens(line)) out.push_back(ChordOf(t));
  return out;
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
  if (volume >= 0) Effect(channel, row, 0xC, (volume * level_ + 50) / 100);
}

void PatternWriter::Drum(int channel, int row, const Instrument& drum, int volume) {
  Cell& cell = At(channel, row);
  cell.note = drum.fixed_note;
  cell.sample = drum.slot;
  if (volume >= 0) Effect(channel, row, 0xC, (volume * level_ + 50) / 100);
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
  for (std::string_view t : Tokens(tokens)) {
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
    if (t == "~") {
      if (period == 0) Fail("vibrato with no note");
      Effect(channel, row, 0x4, VibratoOf(period));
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
      Note(channel, row, inst, PitchOf(t), volume);
      period = PeriodOfNote(At(channel, row).note);
    }
    if (!effect.empty()) Effect(channel, row, Hex(effect.substr(0, 1)), Hex(effect.substr(1)));
    ++row;
  }
}

void PatternWriter::Drums(int channel, int row, std::string_view hits) {
  const std::string steps = Steps(hits);
  for (std::size_t i = 0; i < steps.size(); ++i, ++row) {
    const char c = steps[i];
    const char next = i + 1 < steps.size() ? steps[i + 1] : '.';
    if ((c == 'K' || c == 'k') && (next == 'H' || next == 'h')) {
      Drum(channel, row, kKickHat, c == 'K' ? 64 : 44);
      ++i, ++row;  // the hat is in the kick's sample
      continue;
    }
    switch (c) {
      case 'K':
        Drum(channel, row, kKick, 64);
        break;
      case 'k':
        Drum(channel, row, kKick, 44);
        break;
      case 'S':
        Drum(channel, row, kSnare, 60);
        break;
      case 's':
        Drum(channel, row, kSnare, 36);
        break;
      case 'g':
        Drum(channel, row, kSnare, 16);
        break;
      case 'H':
        Drum(channel, row, kClosedHat, 34);
        break;
      case 'h':
        Drum(channel, row, kClosedHat, 20);
        break;
      case 'O':
        Drum(channel, row, kOpenHat, 30);
        break;
      case 'o':
        Drum(channel, row, kOpenHat, 18);
        break;
      case 'C':
        Drum(channel, row, kCrash, 48);
        break;
      case 'c':
        Drum(channel, row, kCrash, 30);
        break;
      case 'X':
        if (steps.compare(i + 1, 7, ".......") != 0) Fail("the crash opening needs 7 rows");
        Drum(channel, row, kCrashOpening, 64);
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
  const std::vector<Chord> bars = ChordsOf(chords);
  const std::size_t rows = steps.size() == 16 ? 16 * bars.size() : steps.size();
  for (std::size_t i = 0; i < rows; ++i) {
    const Chord& chord = bars.at(i / 16);
    const int root = PitchFrom(chord.root, kBassLowest);
    const char c = steps[i % steps.size()];
    const bool accent = std::isupper(static_cast<unsigned char>(c)) != 0;
    const int volume = accent ? 56 : 38;
    const int r = row + static_cast<int>(i);
    switch (std::tolower(static_cast<unsigned char>(c))) {
      case 'r':
        Note(channel, r, kBass, root, volume);
        break;
      case 'o':
        Note(channel, r, kBass, root + 12, volume);
        break;
      case 'f':
        Note(channel, r, kBass, root + 7, volume);
        break;
      case '3':
        Note(channel, r, kBass, root + (chord.minor ? 3 : 4), 52);
        break;
      case '7':
        Note(channel, r, kBass, root + 10, 52);
        break;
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
  const std::vector<Chord> bars = ChordsOf(chords);
  const std::size_t rows = steps.size() == 16 ? 16 * bars.size() : steps.size();
  bool first = true;
  for (std::size_t i = 0; i < rows; ++i) {
    const Chord& chord = bars.at(i / 16);
    const char c = steps[i % steps.size()];
    const int r = row + static_cast<int>(i);
    if (c == 'X' && first) {
      // The first strike picks the sample and sets the volume, which takes the cell's effect,
      // so it sounds the root alone for a row; later strikes keep that volume and arpeggiate.
      Note(channel, r, kArp, PitchFrom(chord.root, kArpLowest), volume);
      first = false;
    } else if (c == 'X') {
      Note(channel, r, kArp, PitchFrom(chord.root, kArpLowest));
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
