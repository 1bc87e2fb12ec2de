// An endless run: the presentation in virtual time with a song that never reaches the position
// the current scene waits for, so that scene runs on, here for an hour of presentation time.
// Prints the process's memory (resident now, and its peak) as the hour goes by: it must stay
// flat, since nothing may keep a record of every refresh.
// Usage: endless_run [MINUTES] [POSITIONS]   (default 60 minutes, a song of 4 positions: the first
// plasma waits for position 4 for ever)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "host/runner/program_runner.h"
#include "music/kit_options.h"
#include "platform/machine.h"
#include "tests/support/mod_writer.h"

namespace {

// VmRSS and VmHWM from /proc/self/status, in KiB.
struct Memory {
  long resident = 0;
  long peak = 0;
};

Memory ReadMemory() {
  std::ifstream status("/proc/self/status");
  Memory m;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) m.resident = std::atol(line.c_str() + 6);
    if (line.rfind("VmHWM:", 0) == 0) m.peak = std::atol(line.c_str() + 6);
  }
  return m;
}

// Reports memory every ten minutes of presentation time and powers off at the end.
class Watch final : public host::RefreshSink {
 public:
  Watch(platform::Machine& machine, double minutes) : machine_(machine), minutes_(minutes) {}
  void OnRefresh(const host::Refresh& r) override {
    const double minute = platform::ToSeconds(r.time) / 60.0;
    if (minute >= next_report_) {
      const Memory m = ReadMemory();
      std::printf("%6.1f min  %-14s position %2d  RSS %7ld KiB  peak %7ld KiB\n", minute,
                  r.tags.scene, r.tags.position, m.resident, m.peak);
      std::fflush(stdout);
      next_report_ += next_report_ < 1.0 ? 1.0 : 10.0;
    }
    if (minute >= minutes_) machine_.PowerOff();
  }

 private:
  platform::Machine& machine_;
  double minutes_;
  double next_report_ = 1.0;  // after the start-up, then every ten minutes
};

}  // namespace

int main(int argc, char** argv) {
  const double minutes = argc > 1 ? std::atof(argv[1]) : 60.0;
  const int positions = argc > 2 ? std::atoi(argv[2]) : 4;

  modwriter::TempDir dir;
  modwriter::ModSong song;
  song.orders.assign(static_cast<size_t>(positions), 0);
  song.FillWithNotes();
  music::KitOptions kit;
  kit.sound = music::SoundChoice::kNone;
  kit.song_path = dir.Write("endless.mod", song.Bytes());
  music::ConfigureKit(kit);

  platform::MachineConfig config;
  config.virtual_time = true;
  host::ProgramRunner runner(config);
  platform::Machine& machine = runner.machine();
  std::ostringstream console;
  machine.SetConsole(&console);
  Watch watch(machine, minutes);
  runner.display().AddOutput(&watch);
  const Memory start = ReadMemory();
  std::printf("start       RSS %7ld KiB  peak %7ld KiB\n", start.resident, start.peak);
  runner.Run();
  const Memory end = ReadMemory();
  std::printf("end         RSS %7ld KiB  peak %7ld KiB  after %.1f min, %lld refreshes%s\n",
              end.resident, end.peak, platform::ToSeconds(machine.Now()) / 60.0,
              static_cast<long long>(machine.RefreshesSampled()),
              runner.Stopped() ? "" : " (the program ended by itself)");
  std::fputs(console.str().c_str(), stderr);
  return runner.Stopped() ? 0 : 1;
}
