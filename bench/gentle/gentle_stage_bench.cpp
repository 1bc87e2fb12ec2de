// What the gentle stage costs per refresh, for the kinds of refresh the presentation shows:
// a still picture, a picture moving everywhere that passes, flashes nine times a second (most
// calmed in the palette) and the product pattern (calmed in the pixels).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/gentle/gentle_stage.h"

namespace {

constexpr platform::Ticks kRefreshTicks = 800 * 449;
constexpr int kRefreshes = 140;  // two seconds, then again

struct Shot {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(64000);
  platform::Palette dac{};
};

using Maker = void (*)(int k, Shot& shot);

// A picture on a background of entry 0 that covers three quarters of it.
void Still(int, Shot& shot) {
  for (int p = 0; p < 64000; ++p)
    shot.pixels[p] = static_cast<uint8_t>(p % 320 < 240 ? 0 : p % 320);
  for (int i = 0; i < 256; ++i) shot.dac[i] = {static_cast<uint8_t>(i / 4), 20, 40};
}

// A grey ramp drifting a step each refresh: every pixel changes, none swings.
void Drifting(int k, Shot& shot) {
  for (int p = 0; p < 64000; ++p) shot.pixels[p] = static_cast<uint8_t>(p % 320 + k);
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i < 128 ? i / 2 : (255 - i) / 2);
    shot.dac[i] = {v, v, v};
  }
}

void Flashing(int k, Shot& shot) {
  Still(k, shot);
  shot.dac[0] = k % 8 < 2 ? platform::Rgb6{63, 63, 63} : platform::Rgb6{0, 0, 0};
}

void ProductPattern(int k, Shot& shot) {
  for (int i = 0; i < 256; ++i)
    shot.dac[i] = i < 128 ? platform::Rgb6{} : platform::Rgb6{63, 63, 63};
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) shot.pixels[y * 320 + x] = static_cast<uint8_t>(x * y * (k + 1));
  }
}

void GentleStagePerRefresh(benchmark::State& state, Maker make) {
  std::vector<Shot> shots(kRefreshes);
  for (int k = 0; k < kRefreshes; ++k) make(k, shots[k]);
  gentle::GentleStage stage;
  int64_t n = 0;
  for (auto _ : state) {
    const Shot& shot = shots[n % kRefreshes];
    const platform::Refresh refresh{n, n * kRefreshTicks, platform::kMode13h, shot.pixels.data(),
                                    &shot.dac};
    benchmark::DoNotOptimize(stage.Show(refresh).pixels);
    ++n;
  }
  const auto& c = stage.counts();
  state.counters["calmed"] =
      static_cast<double>(c.palette + c.held + c.repeated) / static_cast<double>(n);
}

BENCHMARK_CAPTURE(GentleStagePerRefresh, Still, Still);
BENCHMARK_CAPTURE(GentleStagePerRefresh, Drifting, Drifting);
BENCHMARK_CAPTURE(GentleStagePerRefresh, FlashingNineASecond, Flashing);
BENCHMARK_CAPTURE(GentleStagePerRefresh, ProductPattern, ProductPattern);

}  // namespace

BENCHMARK_MAIN();
