// The kit's mixing, per second of song at 44.1 kHz stereo: libxmp played tick by tick as the kit
// plays it, next to libopenmpt rendering the same song. Usage: mixing_bench SONG [benchmark flags]
#include <benchmark/benchmark.h>
#include <libopenmpt/libopenmpt.h>

#include <cstdio>
#include <string>
#include <vector>

#include "music/module_file.h"
#include "music/sample_sink.h"
#include "music/xmp_song.h"

namespace {

std::string g_song;

void BM_KitMixSecond(benchmark::State& state) {
  std::vector<uint8_t> file = music::ReadModuleFile(g_song);
  music::CheckModule(file);
  music::PrepareForPlayer(file);
  music::XmpSong song(file);
  song.Start(music::kMixRate);
  for (auto _ : state) {
    size_t frames = 0;
    while (frames < static_cast<size_t>(music::kMixRate)) {
      const music::Tick tick = song.PlayTick();
      benchmark::DoNotOptimize(tick.stereo);
      frames += tick.frames;
    }
  }
}

void BM_OpenmptMixSecond(benchmark::State& state) {
  std::vector<uint8_t> file = music::ReadModuleFile(g_song);
  openmpt_module* module = openmpt_module_create_from_memory2(
      file.data(), file.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (module == nullptr) {
    state.SkipWithError("libopenmpt cannot read the song");
    return;
  }
  openmpt_module_set_repeat_count(module, -1);
  std::vector<int16_t> buffer(2 * 1024);
  for (auto _ : state) {
    size_t frames = 0;
    while (frames < static_cast<size_t>(music::kMixRate)) {
      frames +=
          openmpt_module_read_interleaved_stereo(module, music::kMixRate, 1024, buffer.data());
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  openmpt_module_destroy(module);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: mixing_bench SONG [benchmark flags]\n");
    return 2;
  }
  g_song = argv[1];
  argv[1] = argv[0];
  --argc;
  ++argv;
  benchmark::RegisterBenchmark("KitMixSecond", BM_KitMixSecond)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("OpenmptMixSecond", BM_OpenmptMixSecond)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
