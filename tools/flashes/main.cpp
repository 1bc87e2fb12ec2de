// analyse-flashes: counts the flashes of a folder recording (vilkuset --record DIR/) by the
// general-flash and red-flash rules and prints, per scene, the most flashes in any one second
// and the seconds that fail. Exit code 0 when none fails, 3 when some do, 1 when the recording
// cannot be read, 2 for a bad option.
#include <CLI/CLI.hpp>
#include <array>
#include <cstdio>
#include <iostream>

#include "host/gentle/flash_analysis.h"
#include "tools/flashes/folder_recording.h"

int main(int argc, char** argv) {
  CLI::App app{"Counts the flashes of a folder recording by the general-flash and red-flash rules"};
  std::string folder;
  app.add_option("recording", folder, "a folder recorded with vilkuset --record DIR/")->required();
  CLI11_PARSE(app, argc, argv);

  try {
    flashes::FolderRecording recording(folder);
    gentle::FlashAnalysis analysis;
    flashes::TimelineEntry entry;
    pictures::IndexedImage image;
    std::array<gentle::Rgb8, 256> palette{};
    gentle::PaletteMeasures measures = gentle::Measure(palette);
    while (recording.Next(entry)) {
      recording.Picture(entry, image);
      std::array<gentle::Rgb8, 256> read{};
      for (int i = 0; i < 256; ++i) {
        read[i] = {image.palette[i].r, image.palette[i].g, image.palette[i].b};
      }
      if (read != palette) palette = read, measures = gentle::Measure(palette);
      analysis.Add(entry.time, image.pixels.data(), measures, entry.scene);
    }
    if (analysis.refreshes() == 0) throw flashes::RecordingError(folder + " holds no refresh");
    const std::vector<gentle::SceneFlashes> scenes = analysis.Scenes();
    std::cout << gentle::Describe(scenes);
    for (const gentle::SceneFlashes& s : scenes) {
      if (!s.failing_seconds.empty()) return 3;
    }
    return 0;
  } catch (const flashes::RecordingError& e) {
    std::cerr << "analyse-flashes: " << e.what() << "\n";
    return 1;
  }
}
