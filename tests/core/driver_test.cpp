// The program from start-up to exit: the sequence, the exit codes and what is left behind.
#include "core/driver.h"

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/screen.h"
#include "tests/harness/virtual_pc.h"

namespace {

using music::ScriptedSong;

using testing_pc::WholeSong;

TEST(Driver, CompleteRunEndsInTextModeWithExitCodeZeroAndNothingPrinted) {
  testing_pc::VirtualPc pc;
  pc.UseSong(WholeSong());
  EXPECT_EQ(pc.RunProgram(DemoProgram), 0);
  EXPECT_EQ(pc.machine().Video().Mode(), kTextMode);
  EXPECT_EQ(pc.console(), "");
  EXPECT_EQ(pc.machine().DosHeap().Used(), 0u) << "the back buffer goes back to the heap";
}

TEST(Driver, NoHeapForTheBackBufferIsRunTimeError203WithTheMusicNotStarted) {
  testing_pc::VirtualPcOptions options;
  options.heap_bytes = kBackBufferBytes - 1;
  testing_pc::VirtualPc pc(options);
  pc.UseSong(WholeSong());
  EXPECT_EQ(pc.RunProgram(DemoProgram), 203);
  EXPECT_EQ(pc.console(), "Runtime error 203 at 0000:0046.\n");
  EXPECT_EQ(pc.machine().Video().Mode(), kGraphicsMode);
  EXPECT_EQ(PlayerInfo, nullptr) << "no poll was made";
  EXPECT_EQ(music::PairAt(pc.machine().Now()), music::SongPair{});
}

TEST(Driver, SetupLeavesABlackScreenTheDefaultPaletteAndAClearedBackBuffer) {
  testing_pc::VirtualPc pc;
  pc.UseSong(WholeSong());
  ClearGlobals();
  ::Setup();
  const uint8_t* screen = ScreenMemory();
  EXPECT_TRUE(std::all_of(screen, screen + 65536, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(pc.machine().Video().Dac(), platform::DefaultVgaPalette());
  ASSERT_NE(BackBuffer, nullptr);
  EXPECT_TRUE(
      std::all_of(BackBuffer, BackBuffer + kBackBufferBytes, [](uint8_t b) { return b == 0; }));
  ::Shutdown();
}

}  // namespace
