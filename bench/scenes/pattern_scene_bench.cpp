// The product pattern's frame, unpaced, next to a plain loop that stores the same bytes: the low
// byte of x y f for every pixel of the screen.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/scenes/frame_ratio.h"
#include "core/driver.h"
#include "core/globals.h"
#include "music/kit_options.h"
#include "platform/machine.h"
#include "scenes/scenes.h"

namespace {

constexpr int kFramesPerRun = 3000;

benchmark::Counter PerFrame(int64_t frames) {
  return benchmark::Counter(static_cast<double>(frames),
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Runs the scene through about kFramesPerRun pattern frames drawn as fast as the host goes; the
// melt and the rest follow at once (the melt's 20,100 row moves add well under 1% here).
void BM_PatternSceneFrame(benchmark::State& state) {
  platform::Machine machine(
      platform::MachineConfig{.virtual_time = true, .frames_per_second = 0.0});
  platform::MachineScope scope(machine);
  // An unpaced frame costs the virtual time of two accesses: its end mark and its poll.
  music::ScriptedSong song;
  song.Hold({16, 0}, kFramesPerRun * 2 * platform::kAccessCost)
      .Hold({17, 0}, platform::kTicksPerSecond)
      .Hold({26, 61}, platform::kTicksPerSecond);
  music::KitOptions options;
  options.sound = music::SoundChoice::kNone;
  options.script = std::make_shared<const music::ScriptedSong>(song);
  music::ConfigureKit(options);
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ClearGlobals();
    Setup();
    state.ResumeTiming();
    PatternScene();
    frames += LoopI - 1;
    state.PauseTiming();
    Shutdown();
    state.ResumeTiming();
  }
  music::ConfigureKit({});
  state.counters["ns_per_frame"] = PerFrame(frames);
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_PatternSceneFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainLoopSameBytes(benchmark::State& state) {
  std::vector<uint8_t> screen(65536);
  int f = 1;
  int64_t frames = 0;
  for (auto _ : state) {
    for (int n = 0; n < kFramesPerRun; ++n, ++f) {
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) screen[320 * y + x] = static_cast<uint8_t>(x * y * f);
      benchmark::DoNotOptimize(screen.data());
      benchmark::ClobberMemory();
    }
    frames += kFramesPerRun;
  }
  state.counters["ns_per_frame"] = PerFrame(frames);
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_PlainLoopSameBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithFrameRatio(argc, argv, "PatternScene", "pattern");
}
