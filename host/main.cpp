// vilkuset: plays the presentation in a window, or records it offline.
#include <iostream>

#include "host/options.h"
#include "host/play_in_window.h"
#include "music/kit_options.h"

namespace {

platform::MachineConfig MachineConfigFor(const host::Options& o) {
  platform::MachineConfig config;
  config.frames_per_second = o.frames_per_second;
  if (o.heap_bytes != 0) config.heap_bytes = o.heap_bytes;
  return config;
}

music::KitOptions KitOptionsFor(const host::Options& o) {
  music::KitOptions kit;
  kit.sound = o.sound == "host"   ? music::SoundChoice::kHost
              : o.sound == "none" ? music::SoundChoice::kNone
                                  : music::SoundChoice::kAuto;
  kit.song_path = o.song;
  return kit;
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = host::ParseOptions(argc, argv);
  if (const int* code = std::get_if<int>(&parsed)) return *code;
  const host::Options& options = std::get<host::Options>(parsed);

  music::ConfigureKit(KitOptionsFor(options));
  std::string error;
  const int code = host::PlayInWindow(options, MachineConfigFor(options), error);
  if (code < 0) {
    std::cerr << "vilkuset: cannot open a window (" << error
              << "); use --record FILE to render the presentation to a file instead\n";
    return 1;
  }
  return code;
}
