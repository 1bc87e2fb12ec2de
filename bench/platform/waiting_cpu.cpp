// CPU share of a real-time machine whose program only waits: retraces and polls on the song.
// Prints the share of one core; run it on an otherwise idle machine.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "core/screen.h"
#include "music/kit_options.h"
#include "music/midas.h"
#include "platform/machine.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  const double run_seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  music::ScriptedSong song;
  for (uint16_t row = 0; row < 64 * 8; ++row) song.Rows(static_cast<uint16_t>(row / 64), row % 64, row % 64);
  music::KitOptions kit;
  kit.sound = music::SoundChoice::kNone;
  kit.script = std::make_shared<const music::ScriptedSong>(song);
  music::ConfigureKit(kit);

  platform::Machine machine(platform::MachineConfig{});
  platform::MachineScope scope(machine);
  SetVideoMode(kGraphicsMode);
  SetMusicDefaults();
  InitMusic();
  PlayModule(LoadModule("", &ModPlayer, nullptr), 0);

  const double cpu_start = CpuSeconds();
  const auto wall_start = std::chrono::steady_clock::now();
  int flashes = 0, polls = 0;
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count() <
         run_seconds) {
    // Half the time flashing on the beat, half polling for the next row, as the credits do.
    PollMusic();
    ++polls;
    if (PlayerInfo->Row % 8 == 0) {
      FlashBackground();
      ++flashes;
    }
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  std::printf("waiting machine: %.2f%% of one core over %.1f s (%d polls, %d flashes)\n",
              100 * (CpuSeconds() - cpu_start) / wall, wall, polls, flashes);
}
