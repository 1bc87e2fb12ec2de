// Whole recordings of the presentation, timed: to a folder of PNGs, to a WAV file and to a
// video, each as a multiple of real time, and the bytes a second each writes; `unpaced` is the
// folder again, drawn with --fps 0. A video kind is EXT[:SIZE[:QUALITY[:FPS]]], as
// mp4:1440x1080:high:60.
// Usage: record_speed SONG [kinds...] (folder wav mp4 unpaced) [--seconds S].
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "host/app/session_settings.h"
#include "host/record/record_session.h"

namespace fs = std::filesystem;

namespace {

struct Timer final : host::RefreshSink {
  void OnRefresh(const host::Refresh& r) override {
    if (start < 0) start = r.time;
    end = r.time;
  }
  platform::Ticks start = -1, end = 0;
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
  std::optional<double> seconds;
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--seconds" && i + 1 < argc) {
      seconds = std::stod(argv[++i]);
    } else {
      kinds.emplace_back(argv[i]);
    }
  }
  if (kinds.empty()) kinds = {"folder", "wav", "mp4"};
  int code = 0;
  for (const std::string& kind : kinds) {
    const bool unpaced = kind == "unpaced";
    std::vector<std::string> parts;
    for (size_t at = 0; at <= kind.size();) {
      const size_t colon = std::min(kind.find(':', at), kind.size());
      parts.push_back(kind.substr(at, colon - at));
      at = colon + 1;
    }
    host::RecordJob job;
    job.path =
        (out / (kind == "folder" || unpaced ? kind + "/" : "presentation." + parts[0])).string();
    if (parts.size() > 1) job.size = parts[1];
    if (parts.size() > 2) job.quality = parts[2];
    if (parts.size() > 3) job.frames_per_second = std::stoi(parts[3]);
    job.seconds = seconds;
    job.overwrite = true;
    host::SessionSettings config;
    if (unpaced) config.machine.frames_per_second = 0.0;
    Timer timer;
    const auto start = std::chrono::steady_clock::now();
    config.kit = kit;
    code |= host::RecordPresentation(job, config, std::cerr, [&](host::ProgramRunner& runner) {
      runner.display().AddOutput(&timer);
    });
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double virtual_seconds = platform::ToSeconds(timer.end - timer.start);
    uintmax_t bytes = 0;
    std::error_code error;
    if (fs::is_directory(job.path, error)) {
      for (const auto& entry : fs::directory_iterator(job.path)) bytes += entry.file_size();
    } else {
      bytes = fs::file_size(job.path, error);
    }
    std::printf("%-7s %7.1f s of presentation in %6.2f s: %6.1fx real time, %7.0f kB/s\n",
                kind.c_str(), virtual_seconds, wall, virtual_seconds / wall,
                static_cast<double>(bytes) / 1000 / virtual_seconds);
  }
  fs::remove_all(out);
  return code;
}
