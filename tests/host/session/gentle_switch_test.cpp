// Gentle switched on during the show (as the page's switch does) takes effect at once: the
// stage followed the strobe while it was off, so no change shown from the switch on is one too
// many, even counted with the flashes shown just before it.
#include <gtest/gtest.h>

#include "host/gentle/flash_analysis.h"
#include "host/runner/program_runner.h"
#include "music/kit_options.h"

namespace {

constexpr int kStrobe = 18;          // the strobe's song position
constexpr size_t kSwitchedOn = 140;  // two seconds in
constexpr size_t kShown = 420;

// The refreshes as the outputs get them, analysed; gentle switched on at kSwitchedOn.
class Switching final : public host::RefreshSink {
 public:
  explicit Switching(host::ProgramRunner& runner) : runner_(runner) {}
  void OnRefresh(const host::Refresh& r) override {
    if (r.mode != platform::kMode13h || analysis.refreshes() == kShown) return;
    analysis.Add(r.time, r.pixels, gentle::Measure(*r.dac), r.tags.scene);
    if (analysis.refreshes() == kSwitchedOn) runner_.SetGentle(true);
    if (analysis.refreshes() == kShown) runner_.RequestStop();
  }
  gentle::FlashAnalysis analysis;

 private:
  host::ProgramRunner& runner_;
};

TEST(GentleSwitch, TakesEffectAtOnce) {
  host::SessionSettings settings;
  settings.machine.virtual_time = true;
  settings.gentle_switch = true;
  settings.start = kStrobe;
  music::KitOptions kit;
  kit.sound = music::SoundChoice::kNone;
  kit.song_path = VILKUSET_SONG;
  settings.kit = kit;
  host::ProgramRunner runner(settings);
  Switching shown(runner);
  runner.display().AddOutput(&shown);
  runner.Run();
  music::ConfigureKit({});
  ASSERT_EQ(shown.analysis.refreshes(), kShown);
  bool failed_before = false;
  for (size_t k = 0; k < kShown; ++k) {
    if (k < kSwitchedOn) {
      failed_before |= shown.analysis.Fails(k);
    } else {
      EXPECT_FALSE(shown.analysis.Fails(k)) << "refresh " << k;
    }
  }
  EXPECT_TRUE(failed_before) << "off, the strobe is shown as it is";
}

}  // namespace
