// Whole recordings of the presentation, timed: to a folder of PNGs, to a WAV file and to an
// MP4, each as a multiple of real time; `unpaced` is the folder again, drawn with --fps 0.
// Usage: record_speed SONG [kinds...] (folder wav mp4 unpaced).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "host/record/record_session.h"

namespace fs = std::filesystem;

namespace {

struct Timer final : host::RefreshSink {
  void OnRefresh(const host::Refresh& r) override { end = r.time; }
  platform::Ticks end = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: record_speed SONG [folder|wav|mp4|unpaced ...]\n";
    return 2;
  }
  const fs::path out = fs::temp_directory_path() / ("record_speed_" + std::to_string(getpid()));
  fs::create_directory(out);
  music::KitOptions kit;
  kit.song_path = argv[1];
  std::vector<std::string> kinds;
  for (int i = 2; i < argc; ++i) kinds.emplace_back(argv[i]);
  if (kinds.empty()) kinds = {"folder", "wav", "mp4"};
  int code = 0;
  for (const std::string& kind : kinds) {
    const bool unpaced = kind == "unpaced";
    host::RecordJob job;
    job.path = (out / (kind == "folder" || unpaced ? kind + "/" : "presentation." + kind)).string();
    host::SessionSettings config;
    if (unpaced) config.machine.frames_per_second = 0.0;
    Timer timer;
    const auto start = std::chrono::steady_clock::now();
    code |= host::RunRecording(job, config, kit, std::cerr, [&](host::ProgramRunner& runner) {
      runner.display().AddOutput(&timer);
    });
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double virtual_seconds = platform::ToSeconds(timer.end);
    std::printf("%-7s %7.1f s of presentation in %6.2f s: %6.1fx real time\n", kind.c_str(),
                virtual_seconds, wall, virtual_seconds / wall);
  }
  fs::remove_all(out);
  return code;
}
