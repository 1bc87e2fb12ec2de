// The wave and path tables: every value they are known to hold, how they round, and what a read
// outside them yields.
#include "core/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/globals.h"

namespace {

// One table as built: its entries 1..last, read through the program's accessors.
struct TableCase {
  std::string name;
  std::function<void()> build;
  // Called with an int, so a case can ask for an index as it stands; the path cases go through
  // PathXAt and PathYAt rather than the arrays.
  std::function<int16_t(int)> read;
  int last;  // 255 for the waves, 225 for the paths (the filled slots)
  std::array<int16_t, 5> first_five;
  int16_t min, max;
  // Both are table indices counted from 1, and for equal extremes the first one counts. Only
  // first_max_at may be 0 to skip its check; first_min_at is always compared, so a new case needs
  // its real index.
  int first_max_at, first_min_at;  // 0: not a telling entry of this table
  int16_t last_entry;
  int extra_index;  // 0: none
  int16_t extra_value;
};

// The arguments run row multiplier, row amplitude, column multiplier, column amplitude. Row entry
// i is 20 * sin(17 * i / 255) and column entry i is 38 * cos(14 * i / 255), each rounded: row
// entry 1 is 1.332, stored as 1.
void SetupWaves() {
  BuildWaves(17, 20, 14, 38);
}
void SecondPlasmaWaves() {
  BuildWaves(27, 13, 9, 14);
}
void ThirdPlasmaWaves() {
  BuildWaves(27, 52, 14, 33);
}

// The list is a function-local static, so it is constructed on the first call. The suite
// instantiation below needs it while the program's statics are still being initialized.
const std::vector<TableCase>& KnownTables() {
  static const std::vector<TableCase> cases = {
      {"RowWave after Setup",
       SetupWaves,
       RowWave,
       255,
       {1, 3, 4, 5, 7},
       -20,
       20,
       21,
       68,
       -19,
       0,
       0},
      {"ColWave after Setup",
       SetupWaves,
       ColWave,
       255,
       {38, 38, 37, 37, 37},
       -38,
       38,
       0,
       55,
       5,
       0,
       0},
      {"RowWave of the second plasma",
       SecondPlasmaWaves,
       RowWave,
       255,
       {1, 3, 4, 5, 7},
       -13,
       13,
       13,
       42,
       12,
       0,
       0},
      {"ColWave of the second plasma",
       SecondPlasmaWaves,
       ColWave,
       255,
       {14, 14, 14, 14, 14},
       -14,
       14,
       0,
       82,
       -13,
       0,
       0},
      {"RowWave of the third plasma",
       ThirdPlasmaWaves,
       RowWave,
       255,
       {5, 11, 16, 21, 26},
       -52,
       52,
       14,
       44,
       50,
       0,
       0},
      // Entry 25 (6.4994) is the entry nearest to a rounding boundary.
      {"ColWave of the third plasma",
       ThirdPlasmaWaves,
       ColWave,
       255,
       {33, 33, 33, 32, 32},
       -33,
       33,
       0,
       55,
       5,
       25,
       6},
      {"PathX", BuildPaths, PathXAt, 225, {60, 61, 61, 62, 62}, 47, 73, 39, 134, 72, 0, 0},
      {"PathY", BuildPaths, PathYAt, 225, {42, 45, 47, 50, 52}, 20, 60, 11, 36, 43, 0, 0},
  };
  return cases;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TableCase.
void PrintTo(const TableCase& c, std::ostream* os) {
  *os << c.name;
}

class KnownTable : public ::testing::TestWithParam<TableCase> {
 protected:
  // Clears what an earlier case built, so that an entry the builder fails to write cannot pass on
  // a leftover value.
  void SetUp() override { ClearGlobals(); }
};

TEST_P(KnownTable, HoldsItsKnownValues) {
  const TableCase& c = GetParam();
  c.build();
  // One element more than the table has, so that vector index and table index agree. Element 0 is
  // never filled and is kept out of the searches below, where its 0 could otherwise count as an
  // extreme.
  std::vector<int16_t> entries(c.last + 1);
  for (int i = 1; i <= c.last; ++i) entries[i] = c.read(i);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(entries[i], c.first_five[i - 1]) << "entry " << i;
  const auto begin = entries.begin() + 1;
  const auto lowest = std::min_element(begin, entries.end());
  const auto highest = std::max_element(begin, entries.end());  // the first of equals
  EXPECT_EQ(*lowest, c.min);
  EXPECT_EQ(*highest, c.max);
  // Measured from entries.begin(), not from begin, which gives the table's own index. For PathX
  // the lowest value is 47 at slot 134: 13 * sin(12 * 134 / 360) is about -12.6, rounds to -13,
  // and 60 is added.
  EXPECT_EQ(lowest - entries.begin(), c.first_min_at);
  if (c.first_max_at != 0) {
    EXPECT_EQ(highest - entries.begin(), c.first_max_at);
  }
  EXPECT_EQ(entries[c.last], c.last_entry);
  if (c.extra_index != 0) {
    EXPECT_EQ(entries[c.extra_index], c.extra_value);
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, KnownTable, ::testing::ValuesIn(KnownTables()),
                         [](const auto& test) {
                           // Test names may hold only letters, digits and underscores, so the
                           // spaces have to go. Names must also stay unique within the suite after
                           // the replacement.
                           std::string name = test.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

// Edge cases of the tables and of reads outside them, each as the value read and the value
// expected, after the tables of Setup are built.
struct ReadCase {
  const char* what;
  std::function<int16_t()> read;
  // A function too, because many expected values are themselves reads of the built tables.
  std::function<int16_t()> expected;
};

// Reads the joined store directly, which pins its layout apart from the accessors: rows in entries
// 1..255, columns in 256..510.
int16_t Store(int e) {
  return WaveStore[e];
}

// Rounds before adding the offset, and the order matters for negative halves: -0.5 with offset 60
// gives -1 + 60 = 59, while rounding 59.5 afterwards would give 60. The step is a double, so a
// slot of 32767 does not overflow the product.
int16_t PathFormula(double amplitude, double step, int offset, int slot) {
  const double v = amplitude * std::sin(step * slot / 360);
  return static_cast<int16_t>((v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)) + offset);
}

TEST(Tables, EdgesAndReadsOutsideTheStore) {
  ClearGlobals();
  BuildWaves(17, 20, 14, 38);
  BuildPaths();
  // A column index c lands on store entry ((255 + c - 1) mod 510) + 1, with the remainder taken as
  // non-negative. For c = -32768 the sum is -32514, the remainder 126 and the entry 127, which is
  // RowWave[127].
  const ReadCase cases[] = {
      {"RowWave[1] from 1.332", [] { return RowWave(1); }, [] { return int16_t{1}; }},
      {"ColWave[1]", [] { return ColWave(1); }, [] { return int16_t{38}; }},
      {"RowWave[255] from -19.228", [] { return RowWave(255); }, [] { return int16_t{-19}; }},
      {"ColWave[255] from 5.196", [] { return ColWave(255); }, [] { return int16_t{5}; }},
      {"PathX[1] from 60.433", [] { return PathX[1]; }, [] { return int16_t{60}; }},
      {"PathY[1] from 42.494", [] { return PathY[1]; }, [] { return int16_t{42}; }},
      {"RowWave[i] is store entry i", [] { return RowWave(100); }, [] { return Store(100); }},
      {"ColWave[i] is store entry 255 + i", [] { return ColWave(100); }, [] { return Store(355); }},
      {"ColWave[0] is RowWave[255]", [] { return ColWave(0); }, [] { return int16_t{-19}; }},
      {"ColWave[-254] is RowWave[1]", [] { return ColWave(-254); }, [] { return RowWave(1); }},
      {"ColWave[-97] is RowWave[158]", [] { return ColWave(-97); }, [] { return RowWave(158); }},
      {"RowWave[0] reads 156", [] { return RowWave(0); }, [] { return int16_t{156}; }},
      {"RowWave[-13] reads 156", [] { return RowWave(-13); }, [] { return int16_t{156}; }},
      {"RowWave[-32768] reads 156", [] { return RowWave(-32768); }, [] { return int16_t{156}; }},
      // Beyond -254..255 the joined 510-entry store repeats.
      {"ColWave[-255] wraps to ColWave[255]", [] { return ColWave(-255); },
       [] { return ColWave(255); }},
      {"ColWave[256] wraps to ColWave[-254]", [] { return ColWave(256); },
       [] { return ColWave(-254); }},
      {"ColWave[-254 - 510] wraps to RowWave[1]", [] { return ColWave(-764); },
       [] { return RowWave(1); }},
      {"ColWave[1 - 5100] wraps to ColWave[1]", [] { return ColWave(1 - 5100); },
       [] { return ColWave(1); }},
      {"ColWave[-32768] wraps to RowWave[127]", [] { return ColWave(-32768); },
       [] { return RowWave(127); }},
      {"PathX[226] is 0", [] { return PathXAt(226); }, [] { return int16_t{0}; }},
      {"PathY[255] is 0", [] { return PathYAt(255); }, [] { return int16_t{0}; }},
      // Past slot 255 and below slot 1 the path formula goes on.
      {"PathX[256] continues the path", [] { return PathXAt(256); },
       [] { return PathFormula(13, 12, 60, 256); }},
      {"PathY[256] continues the path", [] { return PathYAt(256); },
       [] { return PathFormula(20, 45, 40, 256); }},
      {"PathX[32767] continues the path", [] { return PathXAt(32767); },
       [] { return PathFormula(13, 12, 60, 32767); }},
      {"PathY[-5] continues the path", [] { return PathYAt(-5); },
       [] { return PathFormula(20, 45, 40, -5); }},
  };
  for (const ReadCase& c : cases) EXPECT_EQ(c.read(), c.expected()) << c.what;
  // These slots exist in the arrays but lie past the 225 that BuildPaths fills, so they keep the
  // zero from ClearGlobals.
  for (int s = 226; s <= 255; ++s) {
    EXPECT_EQ(PathX[s], 0) << "slot " << s;
    EXPECT_EQ(PathY[s], 0) << "slot " << s;
  }
}

// LoopI is a shared global, and both builders leave it on the last entry written, not one past it.
// The first check must come before BuildPaths, which overwrites it.
TEST(Tables, BuildersLeaveLoopIAtTheirLastEntry) {
  ClearGlobals();
  BuildWaves(17, 20, 14, 38);
  EXPECT_EQ(LoopI, 255);
  BuildPaths();
  EXPECT_EQ(LoopI, 225);
}

TEST(Tables, ARebuildMovesColWaveZeroWithTheNewRowWave) {
  ClearGlobals();
  const struct {
    // The fields are grouped as multipliers, then amplitudes, unlike BuildWaves, which takes each
    // multiplier with its amplitude. The call below puts them back in that order.
    int16_t row_mul, col_mul;
    double row_amp, col_amp;
    int16_t col_wave_zero;
  } rebuilds[] = {{17, 14, 20, 38, -19}, {27, 9, 13, 14, 12}, {27, 14, 52, 33, 50}};
  // No clearing between rounds: each build has to overwrite the one before. ColWave(0) is store
  // entry 255, the last row entry, so the second round gives 13 * sin(27), about 12.4, hence 12.
  for (const auto& r : rebuilds) {
    BuildWaves(r.row_mul, r.row_amp, r.col_mul, r.col_amp);
    EXPECT_EQ(ColWave(0), r.col_wave_zero);
    EXPECT_EQ(ColWave(0), RowWave(255));
  }
}

// A multiplier of 0 makes every column entry Round(amplitude): halves go away from zero.
TEST(Tables, RoundingTakesHalvesAwayFromZero) {
  // Since cos 0 is 1, the amplitude reaches the rounding unchanged, and 2.5 and 0.5 are exact in
  // binary, so they are true halves. Rounding halves to even would give 2 and 0 here instead of 3
  // and 1.
  const struct {
    double amplitude;
    int16_t rounded;
  } cases[] = {{2.5, 3}, {-2.5, -3}, {0.5, 1}, {-0.5, -1}, {1.4999, 1}, {-1.5001, -2}, {0.0, 0}};
  for (const auto& c : cases) {
    ClearGlobals();
    BuildWaves(0, 7.0, 0, c.amplitude);
    EXPECT_EQ(ColWave(1), c.rounded) << c.amplitude;
    EXPECT_EQ(ColWave(255), c.rounded) << c.amplitude;
    EXPECT_EQ(RowWave(1), 0) << "sin 0";
  }
}

TEST(Tables, AreZeroUntilBuilt) {
  ClearGlobals();
  for (int e = 1; e <= kWaveEntries; ++e) EXPECT_EQ(WaveStore[e], 0) << "entry " << e;
  // The bitwise OR is 0 only if both path entries are 0, so one check covers the two tables.
  for (int s = 1; s <= kPathSlots; ++s) EXPECT_EQ(PathX[s] | PathY[s], 0) << "slot " << s;
}

}  // namespace
