// How long a viewer waits for a seek: from the request to the first refresh shown at the target,
// on a real-time run with the silent device (the replay up to there in virtual time, unseen).
// Usage: seek_bench SONG [benchmark options]
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "host/runner/program_runner.h"
#include "music/kit_options.h"

namespace {

const char* g_song = nullptr;

// Wakes the benchmark at the first refresh it is shown.
struct FirstShown final : host::RefreshSink {
  void OnRefresh(const host::Refresh&) override {
    std::lock_guard lock(mutex);
    if (shown) return;
    shown = true;
    at = std::chrono::steady_clock::now();
    changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool shown = false;
  std::chrono::steady_clock::time_point at;
};

void Seek(benchmark::State& state) {
  music::KitOptions kit;
  kit.song_path = g_song;
  kit.sound = music::SoundChoice::kNone;
  music::ConfigureKit(kit);
  for (auto _ : state) {
    host::ProgramRunner runner{platform::MachineConfig{}};
    FirstShown shown;
    runner.display().AddOutput(&shown);
    const auto asked = std::chrono::steady_clock::now();
    runner.StartAt(static_cast<int>(state.range(0)));
    runner.Start();
    {
      std::unique_lock lock(shown.mutex);
      shown.changed.wait(lock, [&] { return shown.shown; });
    }
    state.SetIterationTime(std::chrono::duration<double>(shown.at - asked).count());
    runner.Stop();
  }
}
BENCHMARK(Seek)
    ->Arg(2)
    ->Arg(9)
    ->Arg(12)
    ->Arg(17)
    ->Arg(26)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: seek_bench SONG [benchmark options]\n");
    return 2;
  }
  g_song = argv[1];
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
