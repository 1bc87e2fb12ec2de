// The picture interlude: the noise picture in the plasma's colours, the word in the default
// palette after the mode set, the slide and the melt at the bus rate, the flash on every row.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/driver.h"
#include "core/globals.h"
#include "core/screen.h"
#include "pictures/pictures.h"
#include "scenes/scenes.h"
#include "tests/harness/virtual_pc.h"

namespace {

using music::ScriptedSong;
using music::SongPair;
using platform::kScanOutOffset;
using platform::Palette;
using platform::Ticks;

constexpr Ticks kRefresh = platform::kTicksPerRefresh;
constexpr Ticks R(int64_t n) {
  return n * kRefresh;
}

// What the moves cost at the bus rate: one 40,000-byte block per slide step, one 320-byte row
// per melt copy, 8,515 row copies in all (130 + 129 + ... + 1).
constexpr Ticks MoveTicks(int bytes) {
  return static_cast<Ticks>(
      bytes / platform::kDefaultBusBytesPerSecond * platform::kTicksPerSecond + 0.5);
}
constexpr Ticks kSlideMoveTicks = MoveTicks(40000);
constexpr int kMeltMoves = 130 * 131 / 2;
constexpr Ticks kMeltMoveTicks = MoveTicks(320);
constexpr Ticks kMeltTicks = kMeltMoves * kMeltMoveTicks;
constexpr Ticks kSlideTicks = 79 * kSlideMoveTicks;

// A song given by the moments at which its pair changes, counted from power-on.
class Timeline {
 public:
  explicit Timeline(Ticks song_start) : now_(song_start) {}
  Timeline& Until(SongPair pair, Ticks end) {
    steps_.push_back({pair, end - now_});
    now_ = end;
    return *this;
  }
  ScriptedSong Song() const { return ScriptedSong(steps_); }

 private:
  Ticks now_;
  std::vector<ScriptedSong::Step> steps_;
};

// The refreshes in which a flash begun at `start` is seen: exactly the two whose retraces begin
// after it. Each refresh is sampled as its retrace begins, so the second is sampled inside the
// wait that reaches its retrace, before the black write; a refresh sampled at `start` itself
// was sampled before the white write.
std::set<int64_t> FlashSeen(Ticks start) {
  return {start / kRefresh + 1, start / kRefresh + 2};
}

// The first plasma's colours, as the interlude finds them.
Palette PlasmaPalette() {
  Palette p{};
  for (int i = 1; i < 256; ++i)
    p[i] = {static_cast<uint8_t>(8 * i % 64), static_cast<uint8_t>(2 * i % 64),
            static_cast<uint8_t>(8 * i % 64)};
  return p;
}

using Frame = std::vector<uint8_t>;

const uint8_t* WordRow(int r) {
  return OutlineWordPicture + 320 * r;
}

// The screen after slide copy s (0 = the word as first shown): each copy puts the word's rows
// 0..124 at row s and leaves the rows above it holding the word's row 0.
Frame SlideState(int s) {
  Frame f(kScreenBytes);
  for (int r = 0; r < 200; ++r) {
    const int source = r < s ? 0 : (r <= s + 124 ? r - s : r);
    std::memcpy(&f[320 * r], WordRow(source), 320);
  }
  return f;
}

// The screen after n melt copies. When source row b is done, rows b..199 all hold row b; while
// b is under way with k copies made, rows 200-k..199 hold row b and the rows between b and them
// still hold row b+1.
Frame MeltState(int n) {
  const Frame slid = SlideState(79);
  std::array<int, 200> source{};
  for (int r = 0; r < 200; ++r) source[r] = r;
  for (int b = 199; b >= 70 && n > 0; --b) {
    const int copies = std::min(n, 200 - b);
    for (int d = 199; d > 199 - copies; --d) source[d] = b;
    n -= copies;
  }
  Frame f(kScreenBytes);
  for (int r = 0; r < 200; ++r) std::memcpy(&f[320 * r], &slid[320 * source[r]], 320);
  return f;
}

bool Shows(const testing_pc::Shot& shot, const Frame& frame) {
  return std::memcmp(shot.pixels.data(), frame.data(), kScreenBytes) == 0;
}

bool ColourZeroWhite(const testing_pc::Shot& shot) {
  return shot.dac[0] == platform::Rgb6{63, 63, 63};
}

// The machine as the first plasma leaves it: its colours in the DAC, 99 in LoopK.
class InterludeTest : public ::testing::Test {
 protected:
  explicit InterludeTest(bool keep_pixels = false) : pc_(Options(keep_pixels)) {}
  static testing_pc::VirtualPcOptions Options(bool keep_pixels) {
    testing_pc::VirtualPcOptions options;
    options.keep_pixels = keep_pixels;
    return options;
  }

  // Sets up; `song` is given the moment at which the song starts (the end of Setup) and makes
  // the song to play, which the kit takes up from its next poll.
  template <typename MakeSong>
  void Prepare(MakeSong song) {
    ClearGlobals();
    pc_.UseSong(ScriptedSong().Hold({4, 0}, 1));
    ::Setup();
    pc_.UseSong(song(pc_.machine().Now()));
    const Palette plasma = PlasmaPalette();
    for (int i = 0; i < 256; ++i) SetColor(i, plasma[i].r, plasma[i].g, plasma[i].b);
    LoopK = 99;
    pc_.log().Clear();
  }

  testing_pc::VirtualPc pc_;
};

class InterludePicturesTest : public InterludeTest {
 protected:
  InterludePicturesTest() : InterludeTest(/*keep_pixels=*/true) {}
};

// One run from position 4 to the end of the melt, every sampled refresh checked: what each
// shows is fixed by the moves that have landed by its moment at the bus rate (one move of
// leeway for the few accesses between the poll and the first move).
TEST_F(InterludePicturesTest, ShowsNoisePictureWordSlideAndMeltAsTheirBytesArrive) {
  const Ticks t5 = R(3) + kRefresh / 2;
  const Ticks t6 = R(6) + kRefresh / 2;
  const Ticks t8 = R(40) + 10'000;
  const Ticks t9 = R(44) + kRefresh / 2;  // same row as before: no flash, the melt starts at once
  Prepare([&](Ticks start) {
    return Timeline(start)
        .Until({4, 0}, t5)
        .Until({5, 0}, t6)
        .Until({6, 0}, t8)
        .Until({8, 5}, t9)
        .Until({9, 5}, t9 + kMeltTicks + R(10))
        .Song();
  });
  const Ticks scene_start = pc_.machine().Now();
  InterludeScene();
  const Ticks scene_end = pc_.machine().Now();

  const Palette plasma = PlasmaPalette();
  const Palette& standard = platform::DefaultVgaPalette();
  const Ticks slide_end = t6 + kSlideTicks;
  std::set<int64_t> white;
  int slide_shots = 0;
  int melt_shots = 0;
  for (const testing_pc::Shot& shot : pc_.log().shots()) {
    SCOPED_TRACE("refresh " + std::to_string(shot.number));
    ASSERT_EQ(shot.pixels.size(), static_cast<size_t>(kScreenBytes));
    if (ColourZeroWhite(shot)) white.insert(shot.number);
    EXPECT_EQ(shot.mode, kGraphicsMode);
    // Colour 0 flashes; the rest is the plasma's until the mode set, then the default palette.
    const Palette& colours = shot.time < t5 ? plasma : standard;
    EXPECT_TRUE(std::equal(shot.dac.begin() + 1, shot.dac.end(), colours.begin() + 1));
    if (shot.time < t5) {
      EXPECT_EQ(std::memcmp(shot.pixels.data(), NoiseTextPicture, kScreenBytes), 0);
    } else if (shot.time < t6) {
      EXPECT_EQ(std::memcmp(shot.pixels.data(), OutlineWordPicture, kScreenBytes), 0);
    } else if (shot.time < t9) {
      const int landed = static_cast<int>(std::min<Ticks>(79, (shot.time - t6) / kSlideMoveTicks));
      EXPECT_TRUE(Shows(shot, SlideState(landed)) ||
                  (landed > 0 && Shows(shot, SlideState(landed - 1))))
          << "slide copies landed by now: " << landed;
      if (shot.time < slide_end) ++slide_shots;
    } else {
      const int landed =
          static_cast<int>(std::min<Ticks>(kMeltMoves, (shot.time - t9) / kMeltMoveTicks));
      bool near = false;
      for (int n = std::max(0, landed - 1); n <= std::min(kMeltMoves, landed + 1); ++n)
        near = near || Shows(shot, MeltState(n));
      EXPECT_TRUE(near) << "melt copies landed by now: " << landed;
      if (shot.time < t9 + kMeltTicks) ++melt_shots;
    }
  }
  // 79 x 40,000 bytes and 8,515 x 320 bytes at 8 MB/s: 27.7 and 23.9 refreshes.
  EXPECT_EQ(slide_shots, (slide_end - 1) / kRefresh - (t6 - 1) / kRefresh);
  EXPECT_EQ(melt_shots, 24);
  EXPECT_GE(scene_end - t9, kMeltTicks);
  EXPECT_LT(scene_end - t9, kMeltTicks + 2'000) << "the melt starts right after the last poll";

  // Flashes: the noise picture's, the first pass after the slide, and the new row at t8.
  std::set<int64_t> expected_white = FlashSeen(scene_start);
  for (Ticks start : {slide_end, t8}) expected_white.merge(FlashSeen(start));
  EXPECT_EQ(white, expected_white);

  // What the slide left: rows 0..79 the word's row 0, rows 80..199 its rows 1..120.
  const Frame slid = SlideState(79);
  for (int r = 0; r < 200; ++r) {
    EXPECT_EQ(std::memcmp(&slid[320 * r], WordRow(r <= 79 ? 0 : r - 79), 320), 0) << "row " << r;
  }
  // What the melt left: every row the word's row 0, which holds only its band at x 169..180.
  for (int r = 0; r < 200; ++r)
    EXPECT_EQ(std::memcmp(ScreenMemory() + 320 * r, WordRow(0), 320), 0) << "row " << r;
  EXPECT_EQ(pc_.machine().Video().Dac(), standard);
  EXPECT_EQ(LoopM, 79);
  EXPECT_EQ(LoopI, 70);
  EXPECT_EQ(LoopK, 70);
}

// The flash on every new row, as the display samples it. The slide ends at a known moment; the
// rows after it change at chosen points of their refreshes, clear of the retrace and the sample.
struct RowChange {
  SongPair pair;
  Ticks until;  // the last one holds through the melt
};
struct RowFlashCase {
  const char* name;
  std::vector<RowChange> rows;         // from the start of position 6
  std::vector<Ticks> further_flashes;  // besides the first pass's, which always flashes
  Ticks melt_start;
};

constexpr Ticks kPosition6 = R(10) + 203'275;  // puts the end of the slide a quarter into R(38)
constexpr Ticks kHalf = kRefresh / 2;

const RowFlashCase kRowFlashCases[] = {
    {"SameRowOverNewPositionsGivesNone",
     {{{6, 0}, R(43) + kHalf}, {{7, 0}, R(46) + kHalf}, {{8, 0}, R(49) + kHalf}, {{9, 0}, 0}},
     {},
     R(49) + kHalf},
    {"EachNewRowFlashes",
     {{{6, 0}, R(42) + 10'000}, {{6, 1}, R(46) + kHalf}, {{6, 2}, R(50) + kHalf}, {{9, 2}, 0}},
     {R(42) + 10'000, R(46) + kHalf},
     R(50) + kHalf},
    // The flash for row 1 runs from R(42) + half to R(44); rows 2, 3 and 4 come meanwhile.
    {"SeveralChangesDuringOneFlashGiveOneMore",
     {{{6, 0}, R(42) + kHalf},
      {{6, 1}, R(42) + 7 * kRefresh / 10},
      {{6, 2}, R(42) + 9 * kRefresh / 10},
      {{7, 3}, R(43) + kRefresh / 5},
      {{7, 4}, R(50) + kHalf},
      {{9, 4}, 0}},
     {R(42) + kHalf, R(44)},
     R(50) + kHalf},
    {"PassThatReportsPosition9FlashesBeforeTheMelt",
     {{{6, 0}, R(42) + kHalf}, {{9, 1}, 0}},
     {R(42) + kHalf},
     R(44)},
};

class RowFlashTest : public InterludeTest, public ::testing::WithParamInterface<RowFlashCase> {};

TEST_P(RowFlashTest, FlashesOncePerChangeOfRowSeenByAPoll) {
  const RowFlashCase& c = GetParam();
  Prepare([&](Ticks start) {
    Timeline song(start);
    song.Until({4, 0}, R(3) + kHalf).Until({5, 0}, kPosition6);
    for (const RowChange& row : c.rows)
      song.Until(row.pair, row.until != 0 ? row.until : c.melt_start + kMeltTicks + R(10));
    return song.Song();
  });
  const Ticks scene_start = pc_.machine().Now();
  InterludeScene();
  const Ticks scene_end = pc_.machine().Now();

  const Ticks slide_end = kPosition6 + kSlideTicks;
  ASSERT_GT(slide_end % kRefresh, kScanOutOffset + 2'000) << "keep the slide's end clear";
  ASSERT_LT(slide_end % kRefresh, kHalf - 2'000);
  std::set<int64_t> expected = FlashSeen(scene_start);
  expected.merge(FlashSeen(slide_end));
  for (Ticks start : c.further_flashes) expected.merge(FlashSeen(start));
  std::set<int64_t> white;
  for (const testing_pc::Shot& shot : pc_.log().shots())
    if (ColourZeroWhite(shot)) white.insert(shot.number);
  EXPECT_EQ(white, expected);
  EXPECT_GE(scene_end - c.melt_start, kMeltTicks);
  EXPECT_LT(scene_end - c.melt_start, kMeltTicks + 2'000);
  EXPECT_EQ(pc_.machine().Video().Dac()[0], (platform::Rgb6{0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Rows, RowFlashTest, ::testing::ValuesIn(kRowFlashCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The waits end on the first poll that reports the awaited position and not before, whatever
// positions come first.
TEST_F(InterludeTest, WaitsEndOnTheFirstPollThatReportsTheAwaitedPosition) {
  const Ticks t5 = R(6) + kHalf;
  const Ticks t6 = R(12) + kHalf;
  Prepare([&](Ticks start) {
    return Timeline(start)
        .Until({4, 0}, R(2) + kHalf)
        .Until({6, 0}, R(3) + kHalf)  // position 6 before 5: not yet the slide
        .Until({7, 3}, t5)
        .Until({5, 9}, R(9) + kHalf)
        .Until({9, 0}, R(10) + kHalf)  // position 9 before 6: not yet the flash loop
        .Until({5, 10}, t6)
        .Until({6, 0}, R(60))
        .Until({9, 0}, R(100))
        .Song();
  });
  InterludeScene();
  for (const testing_pc::Shot& shot : pc_.log().shots()) {
    SCOPED_TRACE("refresh " + std::to_string(shot.number));
    if (shot.time < t5) {
      EXPECT_EQ(shot.dac[255], PlasmaPalette()[255]) << "no mode set before position 5";
    } else {
      EXPECT_EQ(shot.dac[255], platform::DefaultVgaPalette()[255]);
    }
  }
  // The slide began at t6, so the flash loop first polled when its last copy landed.
  const Ticks slide_end = t6 + kSlideTicks;
  EXPECT_GE(pc_.machine().Now(), R(60) + kMeltTicks);
  std::set<int64_t> white;
  for (const testing_pc::Shot& shot : pc_.log().shots())
    if (shot.time >= t6 && ColourZeroWhite(shot)) white.insert(shot.number);
  EXPECT_EQ(white, FlashSeen(slide_end));
}

}  // namespace
