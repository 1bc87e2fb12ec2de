// analyse-flashes: counts the flashes of a folder recording (vilkuset --record DIR/) by the
// general-flash and red-flash rules and prints, per scene, the most flashes in any one second
// and the seconds that fail. With --gentle, also what the gentle stage would show instead:
// its own analysis, and how it differs from the recording. Exit code 0 when nothing fails (with
// --gentle: the gentle run), 3 when some second does, 1 when the recording cannot be read, 2 for
// a bad option.
#include <CLI/CLI.hpp>
#include <array>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "host/gentle/flash_analysis.h"
#include "host/gentle/gentle_stage.h"
#include "tools/flashes/folder_recording.h"

namespace {

bool AnyFails(const std::vector<gentle::SceneFlashes>& scenes) {
  for (const gentle::SceneFlashes& s : scenes) {
    if (!s.failing_seconds.empty()) return true;
  }
  return false;
}

// What the gentle stage did to a recording, next to what it was.
struct Comparison {
  gentle::FlashAnalysis analysis;
  std::vector<int64_t> calmed;  // refreshes shown otherwise than recorded
  int64_t changes_lost = 0;     // recorded picture changed, shown one did not
  std::array<uint8_t, 64000> last_pixels{};
  platform::Palette last_dac{};
};

bool SamePicture(const uint8_t* a, const platform::Palette& pa, const uint8_t* b,
                 const platform::Palette& pb) {
  for (int p = 0; p < 64000; ++p) {
    if (!(pa[a[p]] == pb[b[p]])) return false;
  }
  return true;
}

// A command line that cannot be read, in one line of our own.
std::string UsageLine(const CLI::ParseError& error, CLI::App& app) {
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr)
    return "give the folder recording to read (vilkuset --record DIR/ makes one; see --help)";
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr && !app.remaining().empty()) {
    const std::string extra = app.remaining().front().substr(0, 80);
    if (extra.starts_with("-")) return "there is no option '" + extra + "' (see --help)";
    return "reads one folder recording; '" + extra + "' is one too many";
  }
  return std::string(error.what()).substr(0, 200) + " (see --help)";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Counts the flashes of a folder recording by the general-flash and red-flash rules"};
  std::string folder;
  bool gentle_too = false;
  app.add_option("recording", folder, "a folder recorded with vilkuset --record DIR/")->required();
  app.add_flag("--gentle", gentle_too, "also analyse what the gentle stage would show");
  app.set_version_flag("--version", std::string(VILKUSET_VERSION));
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << "analyse-flashes " << VILKUSET_VERSION << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "analyse-flashes: " << UsageLine(e, app) << "\n";
    return 2;
  }

  try {
    flashes::FolderRecording recording(folder);
    gentle::FlashAnalysis analysis;
    std::optional<gentle::GentleStage> stage;
    std::optional<Comparison> gentle_run;
    if (gentle_too) stage.emplace(), gentle_run.emplace();
    flashes::TimelineEntry entry;
    pictures::IndexedImage image;
    platform::Palette dac{}, last_dac{};
    std::vector<uint8_t> last_pixels;
    gentle::PaletteMeasures measures = gentle::Measure(dac);
    bool first = true;
    while (recording.Next(entry)) {
      recording.Picture(entry, image);
      platform::Palette read{};
      for (int i = 0; i < 256; ++i) {  // the widened DAC back to its 6 bits
        const auto& c = image.palette[i];
        read[i] = {static_cast<uint8_t>(c.r >> 2), static_cast<uint8_t>(c.g >> 2),
                   static_cast<uint8_t>(c.b >> 2)};
      }
      if (first || !(read == dac)) dac = read, measures = gentle::Measure(dac);
      analysis.Add(entry.time, image.pixels.data(), measures, entry.scene);
      if (stage) {
        const platform::Refresh refresh{entry.refresh, entry.time, platform::kMode13h,
                                        image.pixels.data(), &dac};
        const platform::Refresh& shown = stage->Show(refresh);
        Comparison& g = *gentle_run;
        const bool calmed = shown.pixels != refresh.pixels || shown.dac != refresh.dac;
        if (calmed) g.calmed.push_back(static_cast<int64_t>(analysis.refreshes() - 1));
        g.analysis.Add(entry.time, shown.pixels, calmed ? gentle::Measure(*shown.dac) : measures,
                       entry.scene);
        if (!first) {
          const bool recorded_changed =
              !SamePicture(image.pixels.data(), dac, last_pixels.data(), last_dac);
          const bool shown_changed =
              !SamePicture(shown.pixels, *shown.dac, g.last_pixels.data(), g.last_dac);
          if (recorded_changed && !shown_changed) ++g.changes_lost;
        }
        std::memcpy(g.last_pixels.data(), shown.pixels, 64000);
        g.last_dac = *shown.dac;
      }
      last_pixels = image.pixels;
      last_dac = dac;
      first = false;
    }
    if (analysis.refreshes() == 0) throw flashes::RecordingError(folder + " holds no refresh");
    const std::vector<gentle::SceneFlashes> scenes = analysis.Scenes();
    std::cout << "As recorded:\n" << gentle::Describe(scenes);
    if (!gentle_run) return AnyFails(scenes) ? 3 : 0;

    const Comparison& g = *gentle_run;
    const std::vector<gentle::SceneFlashes> gentle_scenes = g.analysis.Scenes();
    std::cout << "\nAs the gentle stage shows it:\n" << gentle::Describe(gentle_scenes);
    const std::vector<bool> failing = analysis.InFailingSeconds();
    int64_t outside = 0;
    for (int64_t k : g.calmed) outside += !failing[static_cast<size_t>(k)];
    const gentle::GentleStage::Counts& c = stage->counts();
    std::printf(
        "\nrefreshes calmed: %zu of %zu (contrast limited %lld, held %lld, "
        "shown again while the recording stands still %lld); "
        "outside the seconds that fail as recorded: %lld\n"
        "refreshes whose recorded picture changes but whose shown one does not: %lld\n",
        g.calmed.size(), analysis.refreshes(), static_cast<long long>(c.palette),
        static_cast<long long>(c.held), static_cast<long long>(c.repeated),
        static_cast<long long>(outside), static_cast<long long>(g.changes_lost));
    return AnyFails(gentle_scenes) ? 3 : 0;
  } catch (const flashes::RecordingError& e) {
    std::cerr << "analyse-flashes: " << e.what() << "\n";
    return 1;
  }
}
