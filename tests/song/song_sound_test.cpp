// The song as a listener hears it, rendered by both players at the program's own settings:
// notes in tune with A440, vibrato a singer's width, slides that arrive, a mix that sits in the
// middle at the loudness of game music, and an ending that fades out before the program stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "song_analysis.h"
#include "song_fixture.h"
#include "song_score.h"

namespace song_test {
namespace {

constexpr std::size_t kTickFrames = kRate / 50;  // speed 6, tempo 125: 882 frames a tick
constexpr int kTicksPerRow = 6;

struct Section {
  const char* name;
  int first, last;  // positions
};
constexpr Section kSections[] = {
    {"intro", 0, 1},     {"groove", 2, 3},   {"break", 4, 4},       {"tension", 5, 5},
    {"drive", 6, 8},     {"theme", 9, 11},   {"variation", 12, 13}, {"build-up", 14, 15},
    {"lead-in", 16, 16}, {"climax", 17, 25}, {"outro", 26, 26},
};

// The first frame of `row` at `position`, where row 64 is the next position's row 0.
std::size_t FrameAt(const Rendering& r, int position, int row) {
  return row < 64 ? FrameOfRow(r, position, row) : FrameOfRow(r, position + 1, row - 64);
}

// Frames of positions first..last, up to where the presentation stops in the last position.
std::pair<std::size_t, std::size_t> SpanOf(const Rendering& r, int first, int last) {
  const std::size_t end = FrameAt(r, last, last == kPositions - 1 ? kLastRowWatched + 1 : 64);
  return {FrameOfRow(r, first, 0), end};
}

// The pitch of one tick of a channel heard alone, near `near_hz` (within a tone).
double TickPitch(const Rendering& solo, int position, int row, int tick, double near_hz) {
  // A margin inside the tick, for the stamps of libopenmpt's blocks are a little late.
  const std::size_t start = FrameOfRow(solo, position, row) + tick * kTickFrames + 96;
  return FundamentalHz(solo.frames, start, kTickFrames - 192, near_hz / 1.13, near_hz * 1.13,
                       kRate);
}

// A note as the score has it: where it starts, the first row where it holds its pitch (the row
// itself, or for a slide the row after the slide), and its rows.
struct ScoreNote {
  int channel, position, row;
  int steady_row;
  int rows;  // until the next note, slide or cut on the channel, within the position
};

// The notes and slides on any channel whose rows carry `effect`.
std::vector<ScoreNote> NotesWithEffect(int effect) {
  const auto& song = BuiltSong();
  std::vector<ScoreNote> out;
  for (int ch = 0; ch < kScoreChannels; ++ch) {
    for (int p = 0; p < kPositions; ++p) {
      for (int row = 0; row < 64; ++row) {
        const ScoreCell c = CellAt(song, p, row, ch);
        if (c.period == 0) continue;
        int rows = 1, steady = row;
        while (c.effect == 0x3 && steady + 1 < 64 && CellAt(song, p, steady + 1, ch).effect == 0x3)
          ++steady;
        if (c.effect == 0x3) ++steady;
        bool has_effect = false;
        while (row + rows < 64) {
          const ScoreCell next = CellAt(song, p, row + rows, ch);
          if (next.period != 0 || (next.effect == 0xC && next.param == 0)) break;
          has_effect = has_effect || next.effect == effect;
          ++rows;
        }
        if (has_effect) out.push_back({ch, p, row, steady, rows});
      }
    }
  }
  return out;
}

// The rate in Hz at which a vibrato swings, from its deviation tick by tick (50 a second): the
// strongest frequency between 1 and 12 Hz.
double StrongestRateHz(const std::vector<double>& deviation) {
  double mean = 0.0;
  for (double d : deviation) mean += d / static_cast<double>(deviation.size());
  double best = 0.0, best_power = -1.0;
  for (double hz = 1.0; hz <= 12.0; hz += 0.05) {
    double re = 0.0, im = 0.0;
    for (std::size_t i = 0; i < deviation.size(); ++i) {
      const double phase = 2.0 * 3.14159265358979 * hz * static_cast<double>(i) / 50.0;
      re += (deviation[i] - mean) * std::cos(phase);
      im += (deviation[i] - mean) * std::sin(phase);
    }
    if (re * re + im * im > best_power) best = hz, best_power = re * re + im * im;
  }
  return best;
}

class SongSound : public ::testing::TestWithParam<Player> {};

// Vibrato of about +-30 cents at 4 to 7 Hz, where a singer or a violin has it, on every note
// that carries it; ticks before the first vibrato row hold the note in tune.
TEST_P(SongSound, VibratoStaysNarrowAndLively) {
  const auto& song = BuiltSong();
  const auto notes = NotesWithEffect(0x4);
  ASSERT_FALSE(notes.empty()) << "the lead sings with vibrato";
  double widest = 0.0, slowest = 100.0;
  for (const ScoreNote& n : notes) {
    SCOPED_TRACE("position " + std::to_string(n.position) + " row " + std::to_string(n.row) +
                 " channel " + std::to_string(n.channel));
    const Rendering& solo = SoloBy(GetParam(), n.channel);
    // The note's own pitch, from its first steady row, which carries no vibrato.
    ASSERT_NE(CellAt(song, n.position, n.steady_row, n.channel).effect, 0x4);
    const std::size_t steady = FrameOfRow(solo, n.position, n.steady_row);
    const double coarse = FundamentalHz(solo.frames, steady + 1000, 3000, 60.0, 2000.0, kRate);
    ASSERT_GT(coarse, 0.0);
    const double own = PeakNear(solo.frames, steady + 400, 4800, coarse, 40.0, kRate).hz;
    EXPECT_LT(std::abs(Cents(own, NearestNoteHz(own))), 7.0) << "in tune with A440, " << own;
    std::vector<double> deviation;
    for (int r = n.steady_row + 1; r < n.row + n.rows; ++r) {
      // 4xy swings; 6xy swings on as set while the note dies away.
      const int effect = CellAt(song, n.position, r, n.channel).effect;
      if (effect != 0x4 && effect != 0x6) continue;
      for (int tick = 0; tick < kTicksPerRow; ++tick) {
        const double hz = TickPitch(solo, n.position, r, tick, own);
        if (hz > 0.0) deviation.push_back(Cents(hz, own));
      }
    }
    ASSERT_FALSE(deviation.empty());
    double width = 0.0;
    for (double d : deviation) width = std::max(width, std::abs(d));
    EXPECT_LE(width, 35.0) << "vibrato wider than a singer's";
    widest = std::max(widest, width);
    const double seconds = static_cast<double>(deviation.size()) / 50.0;
    if (seconds >= 0.5) {
      const double rate = StrongestRateHz(deviation);
      EXPECT_GE(rate, 4.0) << "vibrato too slow";
      EXPECT_LE(rate, 7.5) << "vibrato too fast";
      slowest = std::min(slowest, rate);
    }
  }
  std::printf("%s: widest vibrato +-%.1f cents, slowest %.1f Hz, over %zu notes\n",
              NameOf(GetParam()).c_str(), widest, slowest, notes.size());
}

// A tone portamento ends on its note: by the row after the slide the pitch is the target's.
TEST_P(SongSound, SlidesReachTheirNote) {
  const auto& song = BuiltSong();
  int slides = 0;
  double farthest = 0.0;
  for (int ch = 0; ch < kScoreChannels; ++ch) {
    const Rendering& solo = SoloBy(GetParam(), ch);
    for (int p = 0; p < kPositions; ++p) {
      int from_period = 0, from_row = 0;
      for (int row = 0; row < 64; ++row) {
        const ScoreCell c = CellAt(song, p, row, ch);
        if (c.period != 0 && c.effect != 0x3) from_period = c.period, from_row = row;
        if (c.effect != 0x3 || c.period == 0) continue;
        ++slides;
        SCOPED_TRACE("position " + std::to_string(p) + " row " + std::to_string(row));
        ASSERT_NE(from_period, 0) << "a slide from a note";
        int end = row + 1;
        while (end < 64 && CellAt(song, p, end, ch).effect == 0x3 &&
               CellAt(song, p, end, ch).period == 0) {
          ++end;
        }
        ASSERT_LT(end, 64) << "the slide ends within its position";
        const double coarse = FundamentalHz(solo.frames, FrameOfRow(solo, p, from_row) + 1000, 3000,
                                            60.0, 2000.0, kRate);
        const double before = TickPitch(solo, p, from_row, 3, coarse);
        // The interval written; players that round periods as ProTracker's table does may
        // play it up to 8 cents off, and one that stops short is 50 or more off.
        const int semitones = NoteOfPeriod(c.period) - NoteOfPeriod(from_period);
        const double after = TickPitch(solo, p, end, 0, before * std::exp2(semitones / 12.0));
        const double off = Cents(after, before) - 100.0 * semitones;
        EXPECT_NEAR(off, 0.0, 12.0) << "the slide stops short of its note";
        farthest = std::max(farthest, std::abs(off));
      }
    }
  }
  EXPECT_GT(slides, 0);
  std::printf("%s: %d slides, each within %.1f cents of its note\n", NameOf(GetParam()).c_str(),
              slides, farthest);
}

// The last chord lands at rows 32 to 40 of the last position and rings out over about three
// seconds, to about row 57; the presentation stops at row 61, on silence rather than on a cut
// note.
TEST_P(SongSound, TheLastChordDiesAwayBeforeTheProgramStops) {
  const Rendering& r = RenderingBy(GetParam());
  const auto& song = BuiltSong();
  int landing = -1;
  for (int row = 0; row <= kLastRowWatched; ++row) {
    for (int ch = 0; ch < kScoreChannels; ++ch) {
      if (CellAt(song, kPositions - 1, row, ch).period != 0) landing = row;
    }
  }
  EXPECT_GE(landing, 32);
  EXPECT_LE(landing, 40);
  const std::size_t land = FrameOfRow(r, kPositions - 1, landing);
  const std::size_t stop = FrameOfRow(r, kPositions - 1, kLastRowWatched + 1);
  EXPECT_GT(IntegratedLoudness(r.frames, land, land + kRate / 2, kRate), -30.0)
      << "the last chord sounds before it fades";
  // Where it falls under -60 dBFS for good, in 20 ms steps.
  const std::size_t step = kRate / 50;
  std::size_t silent = stop;
  while (silent > land && PeakDb(r.frames, silent - step, silent) < -60.0) silent -= step;
  const double decay = static_cast<double>(silent - land) / kRate;
  const double last_rows = PeakDb(r.frames, FrameOfRow(r, kPositions - 1, 59), stop);
  std::printf("%s: the last chord at row %d dies away in %.2f s; rows 59 to 61 peak %.1f dBFS\n",
              NameOf(GetParam()).c_str(), landing, decay, last_rows);
  EXPECT_GE(decay, 2.7);
  EXPECT_LE(decay, 3.3);
  EXPECT_LT(last_rows, -60.0) << "rows 59 to 61 are silent";
}

// The climax rises to its peak: its last position is the song's loudest, 1 to 1.5 LU over the
// high theme's first at position 19.
TEST_P(SongSound, TheClimaxPeaksAtItsEnd) {
  const Rendering& r = RenderingBy(GetParam());
  std::vector<double> lufs;
  for (int p = 0; p < kPositions; ++p) {
    const auto [first, last] = SpanOf(r, p, p);
    lufs.push_back(IntegratedLoudness(r.frames, first, last, kRate));
  }
  const double peak = lufs[25];
  std::printf("%s: position 25 at %.1f LUFS, %+.1f LU over position 19\n",
              NameOf(GetParam()).c_str(), peak, peak - lufs[19]);
  for (int p = 0; p < kPositions; ++p) {
    if (p != 25) {
      EXPECT_LT(lufs[static_cast<std::size_t>(p)], peak) << "position " << p;
    }
  }
  EXPECT_GE(peak - lufs[19], 1.0);
  EXPECT_LE(peak - lufs[19], 1.5);
}

// Every part of the spectrum has a part on each side (drums and chords left, bass and lead
// right), so that low, middle and high bands each sit within 3 dB of the middle over the whole
// song; and the top is bright: the energy above 4 kHz is at least -16 dB of the whole.
TEST_P(SongSound, EveryBandSitsInTheMiddleAndTheTopIsBright) {
  const Rendering& r = RenderingBy(GetParam());
  const auto [first, last] = SpanOf(r, 0, kPositions - 1);
  struct Band {
    double low, high;
  };
  for (const Band& band : {Band{20, 150}, Band{150, 1500}, Band{1500, 20000}}) {
    const double left = BandRmsDb(r.frames, first, last, 0, band.low, band.high, kRate);
    const double right = BandRmsDb(r.frames, first, last, 1, band.low, band.high, kRate);
    std::printf("%s: %5.0f-%5.0f Hz left %.1f right %.1f dBFS\n", NameOf(GetParam()).c_str(),
                band.low, band.high, left, right);
    EXPECT_LT(std::abs(left - right), 3.0) << band.low << "-" << band.high << " Hz";
  }
  const double top = BandRmsDb(r.frames, first, last, -1, 4000, 0, kRate) -
                     BandRmsDb(r.frames, first, last, -1, 0, 0, kRate);
  std::printf("%s: above 4 kHz %.1f dB of the whole\n", NameOf(GetParam()).c_str(), top);
  EXPECT_GE(top, -16.0);
}

// Level per section, and the balance of the two sides: at the program's separation neither
// side leads by more than 1.5 dB anywhere, and the whole sits where game music does (released
// 4-channel modules measure -11.9 to -16.2 LUFS).
TEST_P(SongSound, LoudAsGameMusicAndBalanced) {
  const Rendering& r = RenderingBy(GetParam());
  std::printf("%s at separation %d: section, LUFS, left - right dB, peak dBFS\n",
              NameOf(GetParam()).c_str(), kSeparation);
  double loudest = -200.0;
  for (const Section& s : kSections) {
    const auto [first, last] = SpanOf(r, s.first, s.last);
    const double lufs = IntegratedLoudness(r.frames, first, last, kRate);
    const double balance =
        SideRmsDb(r.frames, first, last, 0) - SideRmsDb(r.frames, first, last, 1);
    std::printf("  %-10s %6.1f %+5.1f %6.1f\n", s.name, lufs, balance,
                PeakDb(r.frames, first, last));
    EXPECT_LT(std::abs(balance), 1.5) << s.name;
    loudest = std::max(loudest, lufs);
  }
  const auto [first, last] = SpanOf(r, 0, kPositions - 1);
  const double whole = IntegratedLoudness(r.frames, first, last, kRate);
  std::printf("  whole      %6.1f\n", whole);
  EXPECT_GE(whole, -18.0);
  EXPECT_LE(whole, -12.5);
  EXPECT_LE(loudest, -11.0) << "no section far above the loudest released modules";
}

// The pads hold their level: no tremolo from voices that cancel each other and come back.
TEST_P(SongSound, HeldChordsKeepAnEvenLevel) {
  const auto& song = BuiltSong();
  int held = 0;
  double largest = 0.0;
  for (int ch = 0; ch < kScoreChannels; ++ch) {
    const Rendering& solo = SoloBy(GetParam(), ch);
    for (int p = 0; p < kPositions; ++p) {
      for (int row = 0; row < 64; ++row) {
        const ScoreCell c = CellAt(song, p, row, ch);
        if (c.period == 0 || c.sample == 0 || !IsLooped(song, c.sample)) continue;
        // A chord held for a whole bar with nothing else on its channel: the pads.
        int rows = 1;
        while (row + rows < 64 && rows < 16) {
          const ScoreCell next = CellAt(song, p, row + rows, ch);
          if (next.period != 0 || next.effect != 0 || next.param != 0) break;
          ++rows;
        }
        if (rows < 12) continue;
        ++held;
        SCOPED_TRACE("position " + std::to_string(p) + " row " + std::to_string(row) + " channel " +
                     std::to_string(ch));
        const std::size_t from = FrameAt(solo, p, row + 2), to = FrameAt(solo, p, row + rows);
        // A chord may die away slowly, but not swell back: the largest rise after a dip.
        double lowest = 0.0, rebound = 0.0;
        for (std::size_t f = from; f + kTickFrames * 5 <= to; f += kTickFrames * 5) {
          const double db = std::max(SideRmsDb(solo.frames, f, f + 5 * kTickFrames, 0),
                                     SideRmsDb(solo.frames, f, f + 5 * kTickFrames, 1));
          lowest = f == from ? db : std::min(lowest, db);
          rebound = std::max(rebound, db - lowest);
        }
        EXPECT_LT(rebound, 2.0) << "the held chord throbs";
        largest = std::max(largest, rebound);
      }
    }
  }
  EXPECT_GT(held, 0) << "the break and the outro hold chords";
  std::printf("%s: %d held chords, the largest swell after a dip %.1f dB\n",
              NameOf(GetParam()).c_str(), held, largest);
}

// Every pitched instrument (a sample with a loop) played alone at A on a probe made of the
// song's own samples: the A it sounds, and for the chords each of their notes, sit within a few
// cents of equal temperament at A440.
std::vector<std::uint8_t> TuningProbe(const std::vector<std::uint8_t>& song,
                                      const std::vector<int>& slots) {
  std::vector<std::uint8_t> probe = song;
  probe[kLengthOffset] = 2;
  for (int position = 0; position < 2; ++position) {
    const std::size_t pattern = probe[kOrderOffset + static_cast<std::size_t>(position)];
    std::fill_n(probe.begin() + static_cast<long>(kPatternOffset + pattern * kPatternBytes),
                kPatternBytes, 0);
  }
  constexpr int kA = 254;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const std::size_t pattern = probe[kOrderOffset + i / 4];
    const std::size_t at = kPatternOffset + pattern * kPatternBytes + (i % 4) * 16 * 16;
    probe[at] = static_cast<std::uint8_t>((slots[i] & 0xF0) | kA >> 8);
    probe[at + 1] = kA & 0xFF;
    probe[at + 2] = static_cast<std::uint8_t>((slots[i] & 0x0F) << 4 | 0xC);
    probe[at + 3] = 0x40;
  }
  return probe;
}

TEST_P(SongSound, InstrumentsAreInTuneWithA440) {
  const auto& song = BuiltSong();
  std::vector<int> slots;
  for (int slot = 1; slot <= 31; ++slot) {
    if (IsLooped(song, slot)) slots.push_back(slot);
  }
  ASSERT_GE(slots.size(), 3u) << "bass, lead and chords at least";
  ASSERT_LE(slots.size(), 8u);
  const auto probe = TuningProbe(song, slots);
  const Rendering r =
      GetParam() == Player::kXmp ? RenderWithXmp(probe, {}) : RenderWithOpenmpt(probe, {});
  std::printf("%s: instrument, note heard, Hz, cents from A440 equal temperament\n",
              NameOf(GetParam()).c_str());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const std::string name(song.begin() + 20 + 30 * (slots[i] - 1),
                           song.begin() + 20 + 30 * (slots[i] - 1) + 22);
    SCOPED_TRACE(name.c_str());
    const int position = static_cast<int>(i / 4), row = static_cast<int>(i % 4) * 16;
    // Most of a second in, past the attack, for half a second.
    const std::size_t from = FrameOfRow(r, position, row + 6);
    const std::size_t count = static_cast<std::size_t>(kRate / 2);
    const double coarse = FundamentalHz(r.frames, from, 8192, 50.0, 1500.0, kRate);
    ASSERT_GT(coarse, 0.0);
    // The A in the octave where the sound is strongest (a chord's common root may be silent).
    double a = NearestNoteHz(coarse);
    EXPECT_NEAR(std::remainder(12.0 * std::log2(a / 440.0), 12.0), 0.0, 1e-6) << "an A";
    Peak fundamental = PeakNear(r.frames, from, count, a, 40.0, kRate);
    for (double octave = 2.0 * a; octave < 2000.0; octave *= 2.0) {
      const Peak p = PeakNear(r.frames, from, count, octave, 40.0, kRate);
      if (p.power > fundamental.power) fundamental = p, a = octave;
    }
    // The notes of the sound: the A, and any other note in the octave above it that sounds
    // clearly (a chord's third and fifth).
    int notes = 0;
    for (int semitone = 0; semitone < 12; ++semitone) {
      const double hz = a * std::exp2(semitone / 12.0);
      const Peak heard =
          semitone == 0 ? fundamental : PeakNear(r.frames, from, count, hz, 30.0, kRate);
      if (heard.power < 0.01 * fundamental.power) continue;
      ++notes;
      std::printf("  %-22s %7.2f Hz %+5.1f cents\n", name.c_str(), heard.hz, Cents(heard.hz, hz));
      EXPECT_LT(std::abs(Cents(heard.hz, hz)), 5.0) << semitone << " semitones above the A";
    }
    EXPECT_LE(notes, 3) << "an A, or a triad on it";
  }
}

INSTANTIATE_TEST_SUITE_P(BothPlayers, SongSound, ::testing::Values(Player::kXmp, Player::kOpenmpt),
                         [](const auto& p) { return NameOf(p.param); });

}  // namespace
}  // namespace song_test
