// The whole presentation in virtual time with no display and no sound output: what the
// emulated PC and the presentation cost alone, as a multiple of real time.
// Usage: virtual_run SONG
#include <chrono>
#include <cstdio>
#include <iostream>

#include "host/runner/program_runner.h"
#include "music/kit_options.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: virtual_run SONG\n";
    return 2;
  }
  music::KitOptions kit;
  kit.song_path = argv[1];
  kit.sound = music::SoundChoice::kNone;
  music::ConfigureKit(kit);
  platform::MachineConfig config;
  config.virtual_time = true;
  host::ProgramRunner runner(config);
  const auto start = std::chrono::steady_clock::now();
  runner.Run();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double presentation = platform::ToSeconds(runner.machine().Now());
  std::printf("none    %7.1f s of presentation in %6.2f s: %6.1fx real time\n", presentation, wall,
              presentation / wall);
  return runner.ExitCode();
}
