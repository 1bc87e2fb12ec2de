// The whole presentation with its own song, in virtual time, shown through the gentle stage: as
// it stands it has seconds that fail; as the stage shows it none fails, every refresh outside
// those seconds is the presentation's own, and on every cue the picture still changes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>

#include "host/gentle/flash_analysis.h"
#include "host/gentle/gentle_stage.h"
#include "host/runner/program_runner.h"
#include "music/kit_options.h"

namespace {

bool SamePicture(const platform::Refresh& a, const uint8_t* b, const platform::Palette& b_dac) {
  const platform::Palette& a_dac = *a.dac;
  if (a_dac == b_dac && std::memcmp(a.pixels, b, platform::kScreenBytes) == 0) return true;
  for (int p = 0; p < platform::kScreenBytes; ++p) {
    if (!(a_dac[a.pixels[p]] == b_dac[b[p]])) return false;
  }
  return true;
}

// Both runs side by side: the refreshes as scanned out and as the stage shows them.
class SideBySide final : public host::RefreshSink {
 public:
  struct Seen {
    std::string scene;
    bool calmed;
    bool cue;  // the screen's background turns white: a credits hit, a row flash, a strobe
    bool changed_given;
    bool changed_shown;
  };

  void OnRefresh(const host::Refresh& r) override {
    if (r.mode != platform::kMode13h) return;
    if (!(*r.dac == dac_)) dac_ = *r.dac, measures_ = gentle::Measure(dac_);
    const platform::Refresh& out = stage.Show(r);
    const bool calmed = &out != &r;
    given.Add(r.time, r.pixels, measures_, r.tags.scene);
    shown.Add(r.time, out.pixels, calmed ? gentle::Measure(*out.dac) : measures_, r.tags.scene);
    constexpr platform::Rgb6 kWhite{63, 63, 63};
    const bool first = seen.empty();
    seen.push_back({r.tags.scene, calmed,
                    !first && (*r.dac)[0] == kWhite && !(last_dac_[0] == kWhite),
                    !first && !SamePicture(r, last_given_.data(), last_dac_),
                    !first && !SamePicture(out, last_shown_.data(), last_shown_dac_)});
    std::memcpy(last_given_.data(), r.pixels, last_given_.size());
    last_dac_ = *r.dac;
    std::memcpy(last_shown_.data(), out.pixels, last_shown_.size());
    last_shown_dac_ = *out.dac;
  }

  gentle::GentleStage stage;
  gentle::FlashAnalysis given, shown;
  std::vector<Seen> seen;

 private:
  platform::Palette dac_{};
  gentle::PaletteMeasures measures_ = gentle::Measure(dac_);
  std::array<uint8_t, platform::kScreenBytes> last_given_{}, last_shown_{};
  platform::Palette last_dac_{}, last_shown_dac_{};
};

int FailingSeconds(const gentle::FlashAnalysis& analysis) {
  int n = 0;
  for (const gentle::SceneFlashes& s : analysis.Scenes())
    n += static_cast<int>(s.failing_seconds.size());
  return n;
}

TEST(GentlePresentation, NoSecondFailsAndOnlyTheFailingOnesChangeAndEveryCueShows) {
  music::KitOptions kit;
  kit.sound = music::SoundChoice::kNone;
  kit.song_path = VILKUSET_SONG;
  music::ConfigureKit(kit);
  platform::MachineConfig config;
  config.virtual_time = true;
  host::ProgramRunner runner(config);
  SideBySide both;
  runner.display().AddOutput(&both);
  runner.Run();
  ASSERT_EQ(runner.ExitCode(), 0);
  music::ConfigureKit({});

  EXPECT_GT(FailingSeconds(both.given), 60) << "the row flashes, the product pattern, the strobe";
  EXPECT_EQ(FailingSeconds(both.shown), 0) << gentle::Describe(both.shown.Scenes());
  EXPECT_EQ(both.stage.counts().held, 0);

  const std::vector<bool> failing = both.given.InFailingSeconds();
  std::map<std::string, int> cues;
  for (size_t k = 0; k < both.seen.size(); ++k) {
    const SideBySide::Seen& s = both.seen[k];
    SCOPED_TRACE(s.scene + " refresh " + std::to_string(k));
    if (!failing[k]) {
      ASSERT_FALSE(s.calmed) << "outside the failing seconds, as it was";
    }
    if (s.changed_given) {
      ASSERT_TRUE(s.changed_shown) << "a change still shows";
    }
    if (s.cue) {
      ++cues[s.scene];
      ASSERT_TRUE(s.changed_shown);
    }
  }
  EXPECT_GE(cues["CreditsScene"], 10);
  EXPECT_GE(cues["InterludeScene"], 100);
  EXPECT_GE(cues["PatternScene"], 100);
}

}  // namespace
