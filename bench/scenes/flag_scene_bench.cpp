// The flag scene's frame, unpaced, next to a plain loop that stores the same bytes: the text
// picture copied, 2,000 runs of 5 bytes filled, the walk band copied, the frame copied out.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/scenes/frame_ratio.h"
#include "core/driver.h"
#include "core/globals.h"
#include "music/kit_options.h"
#include "pictures/pictures.h"
#include "platform/machine.h"
#include "scenes/scenes.h"

namespace {

constexpr int kFramesPerRun = 2000;

// Runs the scene for about kFramesPerRun frames, drawn as fast as the host goes.
void BM_FlagSceneFrame(benchmark::State& state) {
  platform::Machine machine(
      platform::MachineConfig{.virtual_time = true, .frames_per_second = 0.0});
  platform::MachineScope scope(machine);
  // An unpaced frame costs the virtual time of two accesses: its end mark and its poll.
  music::ScriptedSong song;
  song.Hold({9, 0}, kFramesPerRun * 2 * platform::kAccessCost).Hold({12, 0}, 1'000'000);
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
    FlagScene();
    frames += PrevPhase;
    state.PauseTiming();
    Shutdown();
    state.ResumeTiming();
  }
  music::ConfigureKit({});
  state.counters["ns_per_frame"] = benchmark::Counter(
      static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_FlagSceneFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same stores with local counters and the offsets read from plain arrays.
void BM_PlainLoopSameBytes(benchmark::State& state) {
  std::vector<uint8_t> back(64000), screen(65536);
  int path_x[600], path_y[600];
  for (int s = 0; s < 600; ++s) {
    path_x[s] = static_cast<int>(std::lround(13 * std::sin(12.0 * s / 360))) + 60;
    path_y[s] = static_cast<int>(std::lround(20 * std::sin(45.0 * s / 360))) + 40;
  }
  int f = 1;
  int64_t frames = 0;
  for (auto _ : state) {
    for (int n = 0; n < kFramesPerRun; ++n, ++f) {
      const int phase = f % 300 + 1;
      std::memcpy(back.data(), FlagTextPicture, kPictureBytes);
      for (int pass = 0; pass < 2; ++pass) {
        const int p = pass == 0 ? (phase > 1 ? phase - 1 : 1) : phase;
        for (int r = 0; r < 10; ++r)
          for (int j = 1; j <= 20; ++j)
            for (int t = 0; t < 5; ++t)
              std::memset(back.data() + (4 * r + t + path_y[p + j]) * 320 + 4 * j + path_x[p + j],
                          pass == 0 ? 0 : FlagPattern[r][j] + j, 5);
      }
      std::memcpy(back.data() + 41600, (f & 1) ? WalkFrameB : WalkFrameA, 20000);
      std::memcpy(screen.data(), back.data(), 64000);
      benchmark::DoNotOptimize(screen.data());
      benchmark::ClobberMemory();
    }
    frames += kFramesPerRun;
  }
  state.counters["ns_per_frame"] = benchmark::Counter(
      static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_PlainLoopSameBytes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithFrameRatio(argc, argv, "FlagScene", "flag");
}
