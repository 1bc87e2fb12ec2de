// One picture for the terminal, per way of drawing, at 80 x 25 and 200 x 60 cells of 9 x 18
// pixels: the time to make its bytes and how many there are, for a lattice of dots on black
// (the first plasma) and a picture with every pixel in colour (the later plasmas).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <utility>

#include "host/terminal/terminal_picture.h"

namespace {

using host::TerminalGraphics;

host::Frame PlasmaFrame(bool dots, int phase) {
  host::Frame frame;
  frame.mode = platform::kMode13h;
  for (int i = 0; i < 256; ++i) {
    frame.dac[i] = {static_cast<uint8_t>(i >> 2), static_cast<uint8_t>(63 - (i >> 2)),
                    static_cast<uint8_t>((i * 3) & 63)};
  }
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const double v =
          std::sin((x + phase) / 23.0) + std::sin((y + phase) / 17.0) + std::sin((x + y) / 31.0);
      const auto index = static_cast<uint8_t>(std::lround((v + 3) * 42.5));
      frame.pixels[y * 320 + x] = dots && (x % 2 || y % 2) ? 0 : index;
    }
  return frame;
}

void BM_TerminalPicture(benchmark::State& state) {
  const auto kind = static_cast<TerminalGraphics>(state.range(0));
  const host::TerminalSize size{static_cast<int>(state.range(1)), static_cast<int>(state.range(2))};
  const bool dots = state.range(3) != 0;
  const host::Frame frames[2] = {PlasmaFrame(dots, 0), PlasmaFrame(dots, 5)};
  const auto picture = host::MakeTerminalPicture(kind, size, {9, 18});
  std::string bytes;
  int64_t total = 0, n = 0;
  for (auto _ : state) {
    bytes.clear();
    picture->Render(frames[n++ % 2], bytes);  // each picture differs from the last
    total += static_cast<int64_t>(bytes.size());
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(total) / static_cast<double>(n);
  const char* names[] = {"blocks", "sixel", "kitty"};
  state.SetLabel(std::string(names[state.range(0)]) + " " + std::to_string(size.cols) + "x" +
                 std::to_string(size.rows) + (dots ? " dots" : " full"));
}
void Sizes(benchmark::internal::Benchmark* b) {
  for (const auto kind :
       {TerminalGraphics::kBlocks, TerminalGraphics::kSixel, TerminalGraphics::kKitty})
    for (const auto& [cols, rows] : {std::pair{80, 25}, std::pair{200, 60}})
      for (const int dots : {1, 0}) b->Args({static_cast<int>(kind), cols, rows, dots});
}
BENCHMARK(BM_TerminalPicture)->Apply(Sizes)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
