// The three plasmas drawn unpaced, in frames a second, next to a plain loop that stores the same
// lattice of bytes; the last table gives how many times slower each plasma is than its loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/driver.h"
#include "core/globals.h"
#include "music/kit_options.h"
#include "music/midas.h"
#include "platform/machine.h"
#include "scenes/scenes.h"

namespace {

struct Plasma {
  const char* name;
  void (*scene)();
  uint16_t end;   // the position the scene ends at
  int rows;       // grid rows k = first_row .. first_row + rows - 1
  int first_row;  // and grid columns j = first_row .. first_row + 158
  const char* plain_name;
};

const Plasma kPlasmas[] = {
    {"PlasmaScene1", PlasmaScene1, 4, 100, 0, "PlainStores15900"},
    {"PlasmaScene2", PlasmaScene2, 14, 98, 1, "PlainStores15582"},
    {"PlasmaScene3", PlasmaScene3, 16, 100, 0, "PlainStores15900"},
};

constexpr int kFramesPerRun = 500;
// Unpaced, a frame costs the machine two accesses of virtual time: the frame's end and the poll.
constexpr platform::Ticks kFrameTicks = 2 * platform::kAccessCost;

// A virtual machine drawing unpaced, with a song that stands before the scene's end position for
// `hold` and then reaches it, set up as the driver's Setup leaves it.
class UnpacedRun {
 public:
  UnpacedRun(const Plasma& plasma, platform::Ticks hold)
      : machine_(Config()), scope_(machine_), plasma_(plasma) {
    music::ScriptedSong song;
    song.Hold({static_cast<uint16_t>(plasma.end - 1), 0}, hold);
    song.Hold({plasma.end, 0}, platform::kTicksPerSecond);
    music::KitOptions options;
    options.sound = music::SoundChoice::kNone;
    options.script = std::make_shared<const music::ScriptedSong>(song);
    music::ConfigureKit(options);
    ClearGlobals();
    Setup();
    PrevPhase = 1;
  }
  ~UnpacedRun() {
    Shutdown();
    music::ConfigureKit({});
  }
  // The virtual time the scene took.
  platform::Ticks Scene() {
    const platform::Ticks start = machine_.Now();
    plasma_.scene();
    return machine_.Now() - start;
  }

 private:
  static platform::MachineConfig Config() {
    platform::MachineConfig config;
    config.virtual_time = true;
    config.frames_per_second = 0.0;
    return config;
  }
  platform::Machine machine_;
  platform::MachineScope scope_;
  const Plasma& plasma_;
};

// Runs of kFramesPerRun frames each. A run whose song is at the end position from the start
// draws one frame and tells how long the scene's start and one frame take; holding the song
// back by half a frame less than kFramesPerRun - 1 more frames gives the rest.
void BM_Plasma(benchmark::State& state, const Plasma& plasma) {
  const platform::Ticks one_frame = UnpacedRun(plasma, 0).Scene();
  const platform::Ticks hold = one_frame + kFrameTicks * (2 * kFramesPerRun - 3) / 2;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    UnpacedRun run(plasma, hold);
    state.ResumeTiming();
    const platform::Ticks took = run.Scene();
    state.PauseTiming();
    if (took != one_frame + (kFramesPerRun - 1) * kFrameTicks ||
        (plasma.scene == PlasmaScene2 && PrevPhase != 1 + 10 * kFramesPerRun)) {
      state.SkipWithError("the run did not draw the frames it was meant to");
      break;
    }
    frames += kFramesPerRun;
    state.ResumeTiming();
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

// The same bytes at the same places, each a value that changes from dot to dot and frame to frame.
void BM_PlainStores(benchmark::State& state, const Plasma& plasma) {
  std::vector<uint8_t> screen(65536);
  uint8_t* const bytes = screen.data();
  int frame = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    for (int k = plasma.first_row; k < plasma.first_row + plasma.rows; ++k) {
      for (int j = plasma.first_row; j <= plasma.first_row + 158; ++j) {
        bytes[640 * k + 2 * j] = static_cast<uint8_t>(frame + k + j);
      }
    }
    ++frame;
    ++frames;
    benchmark::DoNotOptimize(bytes);
    benchmark::ClobberMemory();
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

// The console table, then each plasma's frame rate against its plain loop's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto it = run.counters.find("frames/s");
      if (it != run.counters.end() && run.run_type == Run::RT_Iteration) {
        fps_[run.benchmark_name()] = it->second.value;
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-14s %14s %18s %10s\n", "plasma", "frames/s", "plain frames/s", "slower");
    for (const Plasma& p : kPlasmas) {
      const double scene = fps_[p.name], plain = fps_[std::string(p.plain_name) + "/" + p.name];
      if (scene > 0) {
        std::printf("%-14s %14.0f %18.0f %9.2fx\n", p.name, scene, plain, plain / scene);
      }
    }
  }

 private:
  std::map<std::string, double> fps_;
};

}  // namespace

int main(int argc, char** argv) {
  for (const Plasma& p : kPlasmas) {
    benchmark::RegisterBenchmark(p.name, BM_Plasma, p)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string(p.plain_name) + "/" + p.name).c_str(), BM_PlainStores,
                                 p)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
