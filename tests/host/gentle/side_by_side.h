#pragma once
// The whole presentation in virtual time, shown through the gentle stage beside the refreshes
// as scanned out: both analysed by the flash rules, refresh by refresh.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "host/runner/program_runner.h"
#include "host/gentle/flash_analysis.h"
#include "host/gentle/gentle_stage.h"
#include "music/kit_options.h"

namespace gentle_test {

inline bool SamePicture(const platform::Refresh& a, const uint8_t* b,
                        const platform::Palette& b_dac) {
  const platform::Palette& a_dac = *a.dac;
  if (a_dac == b_dac && std::memcmp(a.pixels, b, platform::kScreenBytes) == 0) return true;
  for (int p = 0; p < platform::kScreenBytes; ++p) {
    if (!(a_dac[a.pixels[p]] == b_dac[b[p]])) return false;
  }
  return true;
}

inline float MeanLuminance(const uint8_t* pixels, const gentle::PaletteMeasures& m) {
  double sum = 0;
  for (int p = 0; p < platform::kScreenBytes; ++p) sum += m.luminance[pixels[p]];
  return static_cast<float>(sum / platform::kScreenBytes);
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
    int position;
    platform::Ticks time;
    float mean_shown;  // relative luminance over the whole picture
    // The mean luminance shown of the pixels given dark (under a half), and of those given
    // light; -1 where there are none.
    float dark_shown;
    float light_shown;
  };

  void OnRefresh(const host::Refresh& r) override {
    if (r.mode != platform::kMode13h) return;
    if (!(*r.dac == dac_)) dac_ = *r.dac, measures_ = gentle::Measure(dac_);
    const platform::Refresh& out = stage.Show(r);
    const bool calmed = &out != &r;
    const gentle::PaletteMeasures shown_measures = calmed ? gentle::Measure(*out.dac) : measures_;
    given.Add(r.time, r.pixels, measures_, r.tags.scene);
    shown.Add(r.time, out.pixels, shown_measures, r.tags.scene);
    constexpr platform::Rgb6 kWhite{63, 63, 63};
    const bool first = seen.empty();
    seen.push_back({r.tags.scene, calmed,
                    !first && (*r.dac)[0] == kWhite && !(last_dac_[0] == kWhite),
                    !first && !SamePicture(r, last_given_.data(), last_dac_),
                    !first && !SamePicture(out, last_shown_.data(), last_shown_dac_),
                    r.tags.position, r.time, MeanLuminance(out.pixels, shown_measures),
                    MeanShown(r.pixels, out.pixels, shown_measures, false),
                    MeanShown(r.pixels, out.pixels, shown_measures, true)});
    std::memcpy(last_given_.data(), r.pixels, last_given_.size());
    last_dac_ = *r.dac;
    std::memcpy(last_shown_.data(), out.pixels, last_shown_.size());
    last_shown_dac_ = *out.dac;
  }

  gentle::GentleStage stage;
  gentle::FlashAnalysis given, shown;
  std::vector<Seen> seen;

 private:
  // Over the pixels given light (or dark): their mean luminance as shown, `shown_pixels` in `m`.
  float MeanShown(const uint8_t* given_pixels, const uint8_t* shown_pixels,
                  const gentle::PaletteMeasures& m, bool light) const {
    double sum = 0;
    int n = 0;
    for (int p = 0; p < platform::kScreenBytes; ++p) {
      if ((measures_.luminance[given_pixels[p]] >= 0.5f) != light) continue;
      sum += m.luminance[shown_pixels[p]];
      ++n;
    }
    return n == 0 ? -1.0f : static_cast<float>(sum / n);
  }

  platform::Palette dac_{};
  gentle::PaletteMeasures measures_ = gentle::Measure(dac_);
  std::array<uint8_t, platform::kScreenBytes> last_given_{}, last_shown_{};
  platform::Palette last_dac_{}, last_shown_dac_{};
};

// Plays `song` to its end through both, silent, in virtual time; false when it did not end well.
inline bool PlaySideBySide(const std::string& song, SideBySide& both) {
  music::KitOptions kit;
  kit.sound = music::SoundChoice::kNone;
  kit.song_path = song;
  music::ConfigureKit(kit);
  platform::MachineConfig config;
  config.virtual_time = true;
  host::ProgramRunner runner(config);
  runner.display().AddOutput(&both);
  runner.Run();
  music::ConfigureKit({});
  return runner.ExitCode() == 0;
}

}  // namespace gentle_test
