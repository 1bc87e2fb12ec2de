// The whole presentation on a scripted song walking positions 0..26: each step of the sequence
// begins where the one before ended and ends at its own point of the song.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/driver.h"
#include "core/globals.h"
#include "core/screen.h"
#include "tests/harness/virtual_pc.h"

namespace {

using music::ScriptedSong;

using testing_pc::WholeSong;

// A step of the sequence and the song position at which it hands over to the next.
struct Step {
  std::string name;
  uint16_t end_position;
};
const std::vector<Step> kSteps = {
    {"CreditsScene", 2},   {"FlashBackground", 2}, {"PlasmaScene1", 4},
    {"InterludeScene", 9}, {"FlagScene", 12},      {"FadeToWhite", 12},
    {"PlasmaScene2", 14},  {"PlasmaScene3", 16},   {"PatternScene", 26},
};

// The refreshes sampled while each step ran, in order of the steps' first refresh.
struct StepSpan {
  std::string name;
  std::vector<const testing_pc::Shot*> shots;
};

TEST(WholePresentation, EveryStepRunsFromTheEndOfTheLastToItsOwnEnd) {
  testing_pc::VirtualPc pc;
  pc.UseSong(WholeSong());
  ASSERT_EQ(pc.RunProgram(DemoProgram), 0);
  const platform::Ticks ended = pc.machine().Now();
  EXPECT_EQ(pc.machine().Video().Mode(), kTextMode);
  EXPECT_EQ(pc.console(), "");
  EXPECT_EQ(pc.machine().DosHeap().Used(), 0u) << "the back buffer went back to the heap";
  EXPECT_EQ(BackBuffer, nullptr);

  std::vector<StepSpan> spans;
  for (const testing_pc::Shot& shot : pc.log().shots()) {
    const std::string scene = shot.tags.scene;
    if (scene.empty() || scene == "Setup" || scene == "Shutdown") continue;
    if (spans.empty() || spans.back().name != scene) spans.push_back({scene, {}});
    spans.back().shots.push_back(&shot);
  }
  ASSERT_EQ(spans.size(), kSteps.size()) << "each step shows at least one refresh, in order";
  uint16_t start = 0;
  for (size_t i = 0; i < kSteps.size(); ++i) {
    SCOPED_TRACE(kSteps[i].name);
    ASSERT_EQ(spans[i].name, kSteps[i].name);
    const auto& shots = spans[i].shots;
    EXPECT_EQ(shots.front()->tags.position, start) << "begins where the last step ended";
    for (const testing_pc::Shot* shot : shots) {
      EXPECT_GE(shot->tags.position, start);
      EXPECT_LE(shot->tags.position, kSteps[i].end_position);
    }
    start = kSteps[i].end_position;
  }
  // The last scene ends at row 61 of position 26, not before; the rest of that row is Shutdown's.
  const auto& last = spans.back().shots;
  EXPECT_EQ(last.back()->tags.position, 26);
  EXPECT_LE(last.back()->tags.row, 61);
  // The song starts as Setup ends, a moment after power-on; the program ends within row 61.
  const platform::Ticks row61 = (26 * 64 + 61) * ScriptedSong::kRowTicks;
  EXPECT_GE(ended, row61);
  EXPECT_LT(ended, row61 + ScriptedSong::kRowTicks);
}

}  // namespace
