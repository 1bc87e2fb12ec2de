// The scan-out to the window, per refresh: the machine's refresh handed over (FrameExchange),
// taken by the window's thread, the DAC widened and the indices looked up into host pixels; and
// the CPU's sharp scale to a 960 x 720 window, the path taken when there is no GPU, whole and for
// a plasma's changed rows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/display/frame_exchange.h"
#include "host/display/frame_pixels.h"
#include "host/display/sharp_scale.h"

namespace {

struct Source {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(platform::kScreenBytes);
  platform::Palette dac{};
  Source() {
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 320);
    for (int i = 0; i < 256; ++i) {
      dac[i] = {static_cast<uint8_t>(i & 63), static_cast<uint8_t>(i / 4), 63};
    }
  }
};

void BM_ScanOutToPixels(benchmark::State& state) {
  Source source;
  host::FrameExchange exchange;
  host::Frame frame;
  std::vector<uint32_t> texels(platform::kScreenBytes);
  uint32_t colours[256];
  int64_t n = 0;
  for (auto _ : state) {
    const host::Refresh refresh{{n++, 0, platform::kMode13h, source.pixels.data(), &source.dac},
                                {}};
    exchange.OnRefresh(refresh);
    exchange.TakeNewest(frame);
    host::PaletteToArgb(frame.dac, colours);
    host::IndicesToArgb(frame.pixels.data(), false, colours, texels.data(), 320 * 4);
    benchmark::DoNotOptimize(texels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScanOutToPixels)->Unit(benchmark::kMicrosecond);

void BM_SharpScale960x720(benchmark::State& state) {
  Source source;
  std::vector<uint32_t> argb(platform::kScreenBytes);
  uint32_t colours[256];
  host::PaletteToArgb(source.dac, colours);
  host::IndicesToArgb(source.pixels.data(), false, colours, argb.data(), 320 * 4);
  std::vector<uint32_t> out(960 * 720);
  host::SharpScaler scaler;
  for (auto _ : state) {
    scaler.Draw(argb.data(), out.data(), 960, 720, 960 * 4);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SharpScale960x720)->Unit(benchmark::kMicrosecond);

// A dot-lattice plasma's refresh: every other source row changed, about two thirds of the output
// rows redrawn.
void BM_SharpScaleLatticeRows960x720(benchmark::State& state) {
  Source source;
  std::vector<uint32_t> argb(platform::kScreenBytes);
  uint32_t colours[256];
  host::PaletteToArgb(source.dac, colours);
  host::IndicesToArgb(source.pixels.data(), false, colours, argb.data(), 320 * 4);
  std::vector<uint32_t> out(960 * 720);
  host::SharpScaler scaler;
  scaler.Draw(argb.data(), out.data(), 960, 720, 960 * 4);
  host::SourceRows even;
  for (int y = 0; y < platform::kScreenHeight; y += 2) even.set(static_cast<size_t>(y));
  for (auto _ : state) {
    benchmark::DoNotOptimize(scaler.Update(argb.data(), even, out.data(), 960, 720, 960 * 4));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SharpScaleLatticeRows960x720)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
