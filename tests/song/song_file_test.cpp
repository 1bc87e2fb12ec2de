// The bytes of the built song: a 4-channel ProTracker module whose first two positions carry
// the credits' cue hits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "song_fixture.h"
#include "song_score.h"

namespace song_test {
namespace {

int Word(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b.at(at) << 8 | b.at(at + 1);
}

struct SampleHeader {
  int length, finetune, volume, loop_start, loop_length;  // in bytes
};

SampleHeader HeaderOf(const std::vector<std::uint8_t>& b, int slot) {
  const std::size_t at = 20 + 30 * static_cast<std::size_t>(slot);
  return {2 * Word(b, at + 22), b.at(at + 24) & 0x0F, b.at(at + 25), 2 * Word(b, at + 26),
          2 * Word(b, at + 28)};
}

int StoredPatterns(const std::vector<std::uint8_t>& b) {
  return 1 + *std::max_element(b.begin() + kOrderOffset, b.begin() + kOrderOffset + 128);
}

bool RowHasNote(const std::vector<std::uint8_t>& b, int position, int row) {
  for (int ch = 0; ch < 4; ++ch) {
    if (CellAt(b, position, row, ch).period != 0) return true;
  }
  return false;
}

TEST(SongFile, IsAFourChannelProTrackerModule) {
  const auto& b = BuiltSong();
  ASSERT_GT(b.size(), kPatternOffset);
  EXPECT_EQ(std::string(b.begin() + kTagOffset, b.begin() + kTagOffset + 4), "M.K.");
  EXPECT_EQ(b[kRestartOffset], 0x7F) << "below 0x7F players take it for a Noisetracker song";
  EXPECT_GE(b[kLengthOffset], kPositions);
  std::size_t sample_bytes = 0;
  for (int slot = 0; slot < 31; ++slot) sample_bytes += HeaderOf(b, slot).length;
  EXPECT_EQ(b.size(), kPatternOffset + kPatternBytes * StoredPatterns(b) + sample_bytes)
      << "header, patterns and 8-bit sample data account for every byte";
}

TEST(SongFile, SampleHeadersAreValid) {
  const auto& b = BuiltSong();
  int used = 0;
  for (int slot = 0; slot < 31; ++slot) {
    SCOPED_TRACE("sample " + std::to_string(slot + 1));
    const SampleHeader h = HeaderOf(b, slot);
    EXPECT_EQ(h.finetune, 0);
    EXPECT_LE(h.volume, 64);
    if (h.length == 0) continue;
    ++used;
    if (h.loop_length > 2)
      EXPECT_LE(h.loop_start + h.loop_length, h.length);
    else
      EXPECT_EQ(h.loop_start, 0) << "a one-shot has the loop of one word at 0";
  }
  EXPECT_GE(used, 8) << "kick, snare, hats, bass, lead, chords at least";
}

// The sample data, slot by slot, as signed 8-bit values.
std::vector<std::vector<int>> SampleData(const std::vector<std::uint8_t>& b) {
  std::vector<std::vector<int>> out;
  std::size_t at = kPatternOffset + kPatternBytes * StoredPatterns(b);
  for (int slot = 0; slot < 31; ++slot) {
    const SampleHeader h = HeaderOf(b, slot);
    std::vector<int> data;
    for (int i = 0; i < h.length; ++i) data.push_back(static_cast<std::int8_t>(b.at(at + i)));
    at += h.length;
    out.push_back(data);
  }
  return out;
}

// Clicks come from jumps: a sample must start from silence, and a loop's seam must be no
// steeper than the waveform inside the loop.
TEST(SongFile, SamplesStartQuietAndLoopWithoutJumps) {
  const auto& b = BuiltSong();
  const auto data = SampleData(b);
  for (int slot = 0; slot < 31; ++slot) {
    const auto& d = data[static_cast<std::size_t>(slot)];
    if (d.empty()) continue;
    SCOPED_TRACE("sample " + std::to_string(slot + 1));
    EXPECT_LE(std::abs(d[0]), 2);
    const SampleHeader h = HeaderOf(b, slot);
    if (h.loop_length <= 2) {
      EXPECT_LE(std::abs(d.back()), 8) << "a one-shot dies away before it ends";
      continue;
    }
    int steepest = 0;
    for (int i = h.loop_start + 1; i < h.loop_start + h.loop_length; ++i) {
      steepest = std::max(steepest, std::abs(d[i] - d[i - 1]));
    }
    const int seam = std::abs(d[h.loop_start] - d[h.loop_start + h.loop_length - 1]);
    EXPECT_LE(seam, steepest);
  }
}

std::string NameOf(const std::vector<std::uint8_t>& b, int slot) {
  const auto at = b.begin() + 20 + 30 * slot;
  return {at, std::find(at, at + 22, 0)};
}

// A note on a channel stops the one before it. Kicks and crashes must ring out: each plays at
// least 90 % of its sound's energy before the next note on its channel, unless that note is a
// kick again (a drum struck anew damps itself).
TEST(SongFile, KicksAndCrashesRingOut) {
  const auto& b = BuiltSong();
  const auto data = SampleData(b);
  auto rings = [&](int slot) {
    const std::string name = NameOf(b, slot);
    return name.find("kick") != std::string::npos || name.find("crash") != std::string::npos;
  };
  double least = 1.0;
  for (int ch = 0; ch < 4; ++ch) {
    int slot = -1, period = 0;
    double played = 0.0;  // sample frames played since the note
    auto check = [&](int position, int row, int next_slot) {
      if (slot < 0 || !rings(slot)) return;
      if (next_slot >= 0 && NameOf(b, next_slot).find("kick") != std::string::npos &&
          NameOf(b, slot).find("kick") != std::string::npos) {
        return;
      }
      const auto& d = data[static_cast<std::size_t>(slot)];
      double total = 0.0, heard = 0.0;
      for (std::size_t i = 0; i < d.size(); ++i) {
        total += d[i] * d[i];
        if (static_cast<double>(i) < played) heard += d[i] * d[i];
      }
      least = std::min(least, heard / total);
      EXPECT_GE(heard / total, 0.9) << NameOf(b, slot) << " cut at position " << position << " row "
                                    << row << " channel " << ch;
    };
    for (int position = 0; position < b[kLengthOffset]; ++position) {
      for (int row = 0; row < 64; ++row) {
        const ScoreCell c = CellAt(b, position, row, ch);
        if (c.period != 0 && c.effect != 0x3) {
          const int next = c.sample > 0 ? c.sample - 1 : slot;
          check(position, row, next);
          slot = next, period = c.period, played = 0.0;
        }
        // 6 ticks of 882 frames at 44.1 kHz: 0.12 s, at the rate the period plays.
        if (period > 0) played += 0.12 * 3546894.6 / period;
      }
    }
  }
  std::printf("the least of a kick or crash heard: %.0f %%\n", 100.0 * least);
}

TEST(SongFile, CreditCueRowsCarryANoteAndLittleElse) {
  const auto& b = BuiltSong();
  const std::set<std::pair<int, int>> cues = {{0, 0}, {0, 16}, {0, 28}, {0, 32}, {0, 48}, {0, 60},
                                              {1, 0}, {1, 16}, {1, 28}, {1, 32}, {1, 48}};
  for (const auto& [position, row] : cues) {
    EXPECT_TRUE(RowHasNote(b, position, row)) << "position " << position << " row " << row;
  }
  int other_rows_with_notes = 0;
  for (int position = 0; position < 2; ++position) {
    for (int row = 0; row < 64; ++row) {
      if (!cues.contains({position, row}) && RowHasNote(b, position, row)) ++other_rows_with_notes;
    }
  }
  EXPECT_LE(other_rows_with_notes, 8) << "between the cues the song keeps quiet";
}

// Position jumps and pattern breaks would skip positions; the effects used are those that
// libxmp, libopenmpt and ProTracker play alike: retriggers, cuts and delays within the row's six
// ticks.
TEST(SongFile, UsesOnlyEffectsThatPlayAlike) {
  const auto& b = BuiltSong();
  const std::set<int> allowed = {0x0, 0x1, 0x2, 0x3, 0x4, 0x6, 0xA, 0xC, 0xE, 0xF};
  const std::set<int> extended = {0x9, 0xC, 0xD};  // retrigger, cut, delay
  for (int position = 0; position < b[kLengthOffset]; ++position) {
    for (int row = 0; row < 64; ++row) {
      for (int ch = 0; ch < 4; ++ch) {
        const ScoreCell n = CellAt(b, position, row, ch);
        SCOPED_TRACE("position " + std::to_string(position) + " row " + std::to_string(row));
        EXPECT_TRUE(allowed.contains(n.effect)) << "effect " << n.effect;
        if (n.effect == 0xF) {
          EXPECT_TRUE(n.param == 6 || n.param == 125) << "speed 6, tempo 125";
        }
        if (n.effect == 0xE) {
          EXPECT_TRUE(extended.contains(n.param >> 4)) << "effect E" << (n.param >> 4);
          EXPECT_GE(n.param & 0xF, 1);
          EXPECT_LE(n.param & 0xF, 5) << "within the row";
        }
      }
    }
  }
}

bool SampleNamed(const std::vector<std::uint8_t>& b, int sample, const std::string& part) {
  return sample > 0 && NameOf(b, sample - 1).find(part) != std::string::npos;
}

// The interlude flashes on every row of positions 6 to 8: each row strikes a note, or the hat
// that the kick-and-hat sample of the row before plays there.
TEST(SongFile, EveryDrivingRowStrikesANote) {
  const auto& b = BuiltSong();
  for (int position = 6; position <= 8; ++position) {
    for (int row = 0; row < 64; ++row) {
      const int before = row > 0 ? CellAt(b, position, row - 1, 0).sample : 0;
      EXPECT_TRUE(RowHasNote(b, position, row) || SampleNamed(b, before, "kick and hat"))
          << "position " << position << " row " << row;
    }
  }
}

// The screen strobes on the odd rows of positions 17 to 25: a hat is struck on each of them.
TEST(SongFile, StrobeRowsFallOnHats) {
  const auto& b = BuiltSong();
  for (int position = 17; position <= 25; ++position) {
    for (int row = 1; row < 64; row += 2) {
      const ScoreCell c = CellAt(b, position, row, 0);
      const bool hat =
          c.period != 0 && SampleNamed(b, c.sample, "hat") && !SampleNamed(b, c.sample, "kick");
      const bool in_kick = SampleNamed(b, CellAt(b, position, row - 1, 0).sample, "kick and hat");
      EXPECT_TRUE(hat || in_kick) << "position " << position << " row " << row;
    }
  }
}

// The channel that carries the lead's samples.
int LeadChannel(const std::vector<std::uint8_t>& b) {
  int counts[4] = {0, 0, 0, 0};
  for (int position = 0; position < kPositions; ++position) {
    for (int row = 0; row < 64; ++row) {
      for (int ch = 0; ch < 4; ++ch) {
        const ScoreCell c = CellAt(b, position, row, ch);
        if (c.period != 0 && SampleNamed(b, c.sample, "lead")) ++counts[ch];
      }
    }
  }
  return static_cast<int>(std::max_element(counts, counts + 4) - counts);
}

// The climax develops the song: at least half of its lead bars play notes, or rhythms, that no
// earlier bar played.
TEST(SongFile, TheClimaxIsMostlyNewMusic) {
  const auto& b = BuiltSong();
  const int lead = LeadChannel(b);
  std::set<std::vector<std::pair<int, int>>> heard;
  int fresh = 0, bars = 0;
  for (int position = 0; position < kPositions; ++position) {
    for (int bar = 0; bar < 4; ++bar) {
      std::vector<std::pair<int, int>> notes;  // row in the bar, period
      for (int row = 0; row < 16; ++row) {
        const ScoreCell c = CellAt(b, position, 16 * bar + row, lead);
        if (c.period != 0) notes.emplace_back(row, c.period);
      }
      if (position >= 17 && position <= 25) {
        ++bars;
        fresh += heard.contains(notes) ? 0 : 1;
      }
      heard.insert(notes);
    }
  }
  std::printf("new lead bars in positions 17 to 25: %d of %d\n", fresh, bars);
  EXPECT_GE(2 * fresh, bars);
}

// The climax's phrases open on one hit of kick and snare together, loud, and the chord channel
// keeps its chords throughout: the crash that opens a phrase is in the chord's own sample.
TEST(SongFile, TheClimaxPhrasesOpenOnKickAndSnareOverTheirChord) {
  const auto& b = BuiltSong();
  for (int position : {17, 19, 21, 23, 25}) {
    const ScoreCell hit = CellAt(b, position, 0, 0);
    EXPECT_TRUE(SampleNamed(b, hit.sample, "kick") && SampleNamed(b, hit.sample, "snare"))
        << "position " << position;
    EXPECT_EQ(hit.effect, 0xC);
    EXPECT_GE(hit.param, 60) << "position " << position;
  }
  for (int position = 17; position <= 25; ++position) {
    for (int row = 0; row < 64; ++row) {
      const ScoreCell c = CellAt(b, position, row, 3);
      if (c.sample == 0) continue;
      EXPECT_EQ(NameOf(b, c.sample - 1).rfind("chord", 0), 0u)
          << "position " << position << " row " << row << ": " << NameOf(b, c.sample - 1);
    }
  }
}

// A counter-line on the chord channel (single notes, no arpeggio) stays under the lead and
// never doubles it, in unison or octaves, on a beat where both sound.
TEST(SongFile, CounterLinesStayUnderTheLeadWithoutDoublingIt) {
  const auto& b = BuiltSong();
  const int lead = LeadChannel(b);
  int lines = 0;
  for (int position = 0; position < kPositions; ++position) {
    bool counter = false, arpeggio = false;
    for (int row = 0; row < 64; ++row) {
      const ScoreCell c = CellAt(b, position, row, 3);
      arpeggio = arpeggio || (c.effect == 0 && c.param != 0);
      counter = counter || (c.period != 0 && SampleNamed(b, c.sample, "arpeggio"));
    }
    if (!counter || arpeggio) continue;
    ++lines;
    int notes[4] = {-1, -1, -1, -1};  // what each channel sounds, -1 for nothing
    for (int row = 0; row < 64; ++row) {
      for (int ch : {lead, 3}) {
        const ScoreCell c = CellAt(b, position, row, ch);
        if (c.period != 0) notes[ch] = NoteOfPeriod(c.period);
        if (c.effect == 0xC && c.param == 0) notes[ch] = -1;
      }
      if (row % 4 != 0 || notes[lead] < 0 || notes[3] < 0) continue;
      EXPECT_LT(notes[3], notes[lead]) << "position " << position << " row " << row;
      EXPECT_NE((notes[lead] - notes[3]) % 12, 0) << "position " << position << " row " << row;
    }
  }
  EXPECT_GT(lines, 0) << "the climax has counter-lines";
}

// The lead breathes: it rests (a cut, or its volume slid or set to nothing) at least every
// ten seconds; a rest here is a row that ends with the lead silent.
TEST(SongFile, TheLeadRestsBetweenPhrases) {
  const auto& b = BuiltSong();
  const int lead = LeadChannel(b);
  int volume = 0, sounding = 0, longest = 0;
  for (int position = 0; position < kPositions; ++position) {
    for (int row = 0; row < 64; ++row) {
      const ScoreCell c = CellAt(b, position, row, lead);
      if (c.period != 0 && c.sample > 0) volume = 64;
      if (c.effect == 0xC) volume = std::min(c.param, 64);
      if (c.effect == 0xA || c.effect == 0x6) {
        volume = std::clamp(volume + 5 * (c.param >> 4) - 5 * (c.param & 0xF), 0, 64);
      }
      if (c.effect == 0xE && c.param >> 4 == 0xC) volume = 0;
      sounding = volume > 0 ? sounding + 1 : 0;
      longest = std::max(longest, sounding);
    }
  }
  std::printf("the lead's longest stretch without a rest: %.2f s\n", longest * 0.12);
  EXPECT_LE(longest * 0.12, 10.0);
}

// Bass notes sound at 55 Hz (A1) or higher, above the kick's tail and within reach of small
// speakers: the bass sample plays A1 at A-1, period 508.
TEST(SongFile, TheBassStaysAtOrAbove55Hz) {
  const auto& b = BuiltSong();
  int notes = 0;
  for (int position = 0; position < kPositions; ++position) {
    for (int row = 0; row < 64; ++row) {
      for (int ch = 0; ch < 4; ++ch) {
        const ScoreCell c = CellAt(b, position, row, ch);
        if (c.period == 0 || !SampleNamed(b, c.sample, "bass")) continue;
        ++notes;
        EXPECT_LE(c.period, PeriodOfNote(9)) << "position " << position << " row " << row;
      }
    }
  }
  EXPECT_GT(notes, 0);
}

TEST(SongFile, TwoRunsOfTheComposerWriteTheSameBytes) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("songmaker-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const char* name : {"first.mod", "second.mod"}) {
    const std::string command =
        std::string("\"") + VILKUSET_SONGMAKER + "\" \"" + (dir / name).string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  EXPECT_EQ(ReadSong(dir / "first.mod"), BuiltSong());
  EXPECT_EQ(ReadSong(dir / "second.mod"), BuiltSong());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace song_test
