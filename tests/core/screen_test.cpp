// The screen and palette primitives on the emulated VGA, as the display samples them.
#include "core/screen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/globals.h"
#include "tests/harness/virtual_pc.h"

namespace {

using platform::kTicksPerRefresh;
using platform::Rgb6;

struct DacCase {
  const char* what;
  int index, red, green, blue;
  Rgb6 stored;
};

class DacWrites : public ::testing::TestWithParam<DacCase> {};

TEST_P(DacWrites, KeepTheLowSixBitsOfTheLowByte) {
  const DacCase& c = GetParam();
  testing_pc::VirtualPc pc;
  SetVideoMode(kGraphicsMode);
  SetColor(c.index, c.red, c.green, c.blue);
  uint8_t r = 0, g = 0, b = 0;
  ReadColor(c.index, r, g, b);
  EXPECT_EQ((Rgb6{r, g, b}), c.stored) << c.what;
  EXPECT_EQ(pc.machine().Video().Dac()[static_cast<uint8_t>(c.index)], c.stored) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DacWrites,
    ::testing::Values(DacCase{"72, 64, 255", 1, 72, 64, 255, {8, 0, 63}},
                      DacCase{"an argument of 320 is 0", 2, 320, 5, 5, {0, 5, 5}},
                      DacCase{"read back right after a write", 5, 70, 10, 20, {6, 10, 20}},
                      DacCase{"an index of 256 + 7 is 7", 256 + 7, 1, 2, 3, {1, 2, 3}},
                      DacCase{"negative values keep their low bits", 9, -1, -64, -2, {63, 0, 62}}));

TEST(DacPorts, IndexAdvancesAfterEachEntryOnWriteAndOnRead) {
  testing_pc::VirtualPc pc;
  pc::Out(0x3C8, 255);
  for (int v = 1; v <= 6; ++v) pc::Out(0x3C9, static_cast<uint8_t>(v));  // entries 255, then 0
  const auto& dac = pc.machine().Video().Dac();
  EXPECT_EQ(dac[255], (Rgb6{1, 2, 3}));
  EXPECT_EQ(dac[0], (Rgb6{4, 5, 6}));
  pc::Out(0x3C7, 255);
  uint8_t read[6];
  for (uint8_t& v : read) v = pc::In(0x3C9);
  EXPECT_EQ(std::vector<uint8_t>(read, read + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  pc::Out(0x3C8, 9);
  pc::Out(0x3C9, 7);
  pc::Out(0x3C9, 7);  // only two of three components: the entry is not yet written
  EXPECT_EQ(dac[9], platform::DefaultVgaPalette()[9]);
}

TEST(VideoMode, Mode13hClearsAllVideoMemoryAndRestoresTheDefaultPaletteEveryTime) {
  testing_pc::VirtualPc pc;
  SetVideoMode(kGraphicsMode);
  std::fill(ScreenMemory(), ScreenMemory() + 65536, uint8_t{7});
  SetColor(0, 63, 0, 0);
  SetColor(200, 1, 2, 3);
  SetVideoMode(kGraphicsMode);
  EXPECT_TRUE(
      std::all_of(ScreenMemory(), ScreenMemory() + 65536, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(pc.machine().Video().Dac(), platform::DefaultVgaPalette());
}

TEST(VideoMode, DefaultPaletteHoldsTheStandardValuesAcrossItsGroups) {
  const platform::Palette& p = platform::DefaultVgaPalette();
  const std::pair<int, Rgb6> spots[] = {
      {0, {0, 0, 0}},      {1, {0, 0, 42}},     {6, {42, 21, 0}},    {7, {42, 42, 42}},
      {8, {21, 21, 21}},   {14, {63, 63, 21}},  {15, {63, 63, 63}},  {16, {0, 0, 0}},
      {23, {24, 24, 24}},  {31, {63, 63, 63}},  {32, {0, 0, 63}},    {40, {63, 0, 0}},
      {44, {63, 63, 0}},   {48, {0, 63, 0}},    {33, {16, 0, 63}},   {55, {0, 16, 63}},
      {56, {31, 31, 63}},  {80, {45, 45, 63}},  {103, {45, 49, 63}}, {104, {0, 0, 28}},
      {128, {14, 14, 28}}, {152, {20, 20, 28}}, {176, {0, 0, 16}},   {200, {8, 8, 16}},
      {224, {11, 11, 16}}, {247, {11, 12, 16}}, {248, {0, 0, 0}},    {255, {0, 0, 0}}};
  for (const auto& [index, rgb] : spots) EXPECT_EQ(p[index], rgb) << "entry " << index;
}

// The number of the refresh in progress at time t.
int64_t RefreshAt(platform::Ticks t) {
  return t / kTicksPerRefresh;
}

TEST(WaitRetrace, ReturnsAtTheStartOfTheNextRetraceNeverDuringTheCurrentOne) {
  testing_pc::VirtualPc pc;
  WaitRetrace();  // the machine starts inside the first retrace
  const platform::Ticks first = pc.machine().Now();
  EXPECT_EQ(RefreshAt(first), 1);
  EXPECT_LT(first % kTicksPerRefresh, platform::kRetraceTicks);
  WaitRetrace();  // called during a retrace: waits for the next one
  EXPECT_EQ(RefreshAt(pc.machine().Now()), 2);
  WaitRetrace();
  EXPECT_EQ(RefreshAt(pc.machine().Now()), 3) << "two calls take two refreshes";
}

TEST(WaitRetrace, SleepsToTheEdgeInsteadOfReadingThePortOverAndOver) {
  testing_pc::VirtualPc pc;
  const uint64_t before = pc.machine().AccessSerial();
  for (int i = 0; i < 100; ++i) WaitRetrace();
  EXPECT_LE(pc.machine().AccessSerial() - before, 100u * 4);
}

// The DAC entry `index` in each refresh the display sampled.
std::vector<Rgb6> Sampled(const testing_pc::VirtualPc& pc, int index) {
  std::vector<Rgb6> out;
  for (const auto& shot : const_cast<testing_pc::VirtualPc&>(pc).log().shots())
    out.push_back(shot.dac[index]);
  return out;
}

constexpr Rgb6 kWhite{63, 63, 63};
constexpr Rgb6 kBlack{0, 0, 0};

TEST(Flashes, AreWhiteForExactlyTheTwoRefreshesBetweenTheirWaitsAndEndBlack) {
  testing_pc::VirtualPc pc;
  SetVideoMode(kGraphicsMode);
  SetColor(0, 10, 20, 30);
  WaitRetrace();
  pc.log().Clear();
  FlashBackground();
  EXPECT_EQ(pc.machine().Video().Dac()[0], kBlack) << "black afterwards, whatever it was";
  WaitRetrace();
  EXPECT_EQ(Sampled(pc, 0), (std::vector<Rgb6>{kWhite, kWhite, kBlack}));

  pc.log().Clear();
  FlashLowColors();
  EXPECT_EQ(LoopI, 4);
  WaitRetrace();
  for (int c = 0; c <= 4; ++c)
    EXPECT_EQ(Sampled(pc, c), (std::vector<Rgb6>{kWhite, kWhite, kBlack})) << "colour " << c;
  EXPECT_EQ(Sampled(pc, 5)[0], platform::DefaultVgaPalette()[5]);
}

TEST(ScanOut, AColourWrittenAndOverwrittenWithinARetraceNeverShows) {
  testing_pc::VirtualPc pc;
  SetVideoMode(kGraphicsMode);
  WaitRetrace();
  pc.log().Clear();
  SetColor(0, 63, 0, 0);  // right after the retrace began
  SetColor(0, 0, 0, 63);
  WaitRetrace();
  ASSERT_EQ(pc.log().shots().size(), 1u);
  EXPECT_EQ(pc.log().shots()[0].dac[0], (Rgb6{0, 0, 63}));
}

TEST(ScanOut, AColourWrittenAfterAFlashShowsInTheNextRefresh) {
  testing_pc::VirtualPc pc;
  SetVideoMode(kGraphicsMode);
  FlashBackground();  // returns at the start of a retrace
  SetColor(1, 63, 0, 0);
  pc.log().Clear();
  WaitRetrace();
  ASSERT_FALSE(pc.log().shots().empty());
  EXPECT_EQ(pc.log().shots()[0].dac[1], (Rgb6{63, 0, 0}));
  EXPECT_EQ(pc.log().shots()[0].dac[0], kBlack);
}

TEST(ScanOut, EveryRefreshIsSampledOnceInOrderAtItsFixedPoint) {
  testing_pc::VirtualPc pc;
  pc.machine().WaitUntil(10 * kTicksPerRefresh - 5);
  const auto& shots = pc.log().shots();
  ASSERT_EQ(shots.size(), 10u);
  for (size_t n = 0; n < shots.size(); ++n) {
    EXPECT_EQ(shots[n].number, static_cast<int64_t>(n));
    EXPECT_EQ(shots[n].time,
              static_cast<platform::Ticks>(n) * kTicksPerRefresh + platform::kScanOutOffset);
  }
}

TEST(ShowPictureAndClear, CoverExactlyTheShownFrame) {
  testing_pc::VirtualPc pc;
  SetVideoMode(kGraphicsMode);
  std::vector<uint8_t> picture(kScreenBytes);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7);
  std::fill(ScreenMemory() + kScreenBytes, ScreenMemory() + 65536, uint8_t{9});
  ShowPicture(picture.data());
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), ScreenMemory()));
  EXPECT_EQ(ScreenMemory()[kScreenBytes], 9) << "the bytes past the frame are not touched";
  ClearScreen();
  EXPECT_TRUE(
      std::all_of(ScreenMemory(), ScreenMemory() + kScreenBytes, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(ScreenMemory()[65535], 9);
}

}  // namespace
