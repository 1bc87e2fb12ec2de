// Measures, on the host's real sound output, how far a reported row change is from the moment
// the row's first sample is played. Not a test: it runs in real time for a few seconds.
//
// A song sounds a short note on every fourth row and is silent in between; the output is
// wrapped so that the moment each note's first sample leaves for the device is known (SDL plays
// a block from the moment its callback returns the block, plus what the driver holds). Prints
// each row's offset: reported minus played, positive when the report comes late. With
// "--pause", a viewer pauses for 2 s after 2 s: the offsets after it should be those before.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "host/sound/sdl_sound_device.h"
#include "music/kit_options.h"
#include "music/midas.h"
#include "platform/machine.h"
#include "tests/support/mod_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Passes the kit's sound on and notes when each note begins.
class OnsetWatch final : public music::AudioSource {
 public:
  void Forward(music::AudioSource* kit) { kit_ = kit; }
  void Fill(int16_t* stereo, size_t frames) override {
    kit_->Fill(stereo, frames);
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < frames; ++i) {
      const bool sound = stereo[2 * i] != 0 || stereo[2 * i + 1] != 0;
      if (sound && quiet_ > 2000)
        onsets_.push_back(now + std::chrono::microseconds(i * 1'000'000 / music::kMixRate));
      quiet_ = sound ? 0 : quiet_ + 1;
    }
  }
  std::vector<Clock::time_point> Onsets() {
    std::lock_guard lock(mutex_);
    return onsets_;
  }

 private:
  music::AudioSource* kit_ = nullptr;
  std::mutex mutex_;
  int64_t quiet_ = 1'000'000;
  std::vector<Clock::time_point> onsets_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool pause = argc > 1 && std::strcmp(argv[1], "--pause") == 0;
  modwriter::ModSong song;
  song.samples[0].loop_length = 2;  // a one-shot blip
  for (int row = 0; row < 64; row += 4) {
    modwriter::Cell& cell = song.At(0, row, 0);
    cell.period = modwriter::kPeriodC2;
    cell.sample = 1;
  }
  modwriter::TempDir dir;
  OnsetWatch watch;
  music::KitOptions options;
  options.sound = music::SoundChoice::kHost;
  options.song_path = dir.Write("probe.mod", song.Bytes());
  options.host_device = [&watch](const music::DeviceRequest& request) {
    watch.Forward(request.source);
    return host::OpenSdlSoundDevice({request.rate, &watch});
  };
  music::ConfigureKit(options);

  platform::Machine machine{platform::MachineConfig{}};
  platform::MachineScope scope(machine);
  std::vector<Clock::time_point> reported;
  try {
    InitMusic();
    std::printf("SDL audio driver: %s\n", SDL_GetCurrentAudioDriver());
    Module* module = LoadModule("probe.mod", &ModPlayer, nullptr);
    PlayModule(module, 0);
    uint16_t last_row = 0xFFFF;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(pause ? 8 : 4);
    std::thread viewer;
    if (pause) {
      viewer = std::thread([&machine] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        machine.Pause();
        music::HoldSong(true);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        music::HoldSong(false);
        machine.Resume();
        std::printf("paused for 2 s\n");
      });
    }
    while (Clock::now() < end) {
      PollMusic();
      if (PlayerInfo->Row != last_row && PlayerInfo->Row % 4 == 0) reported.push_back(Clock::now());
      last_row = PlayerInfo->Row;
    }
    if (viewer.joinable()) viewer.join();
    StopModule(module);
    FreeModule(module);
    CloseMusic();
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  }

  const std::vector<Clock::time_point> onsets = watch.Onsets();
  // The first report, (0, 0) at the start, comes before anything is heard: skip it.
  double worst = 0;
  double total = 0;
  int count = 0;
  for (size_t i = 1; i < onsets.size() && i < reported.size(); ++i) {
    const double ms = std::chrono::duration<double, std::milli>(reported[i] - onsets[i]).count();
    std::printf("row change %2zu: reported %+7.2f ms from its first sample\n", i, ms);
    worst = std::max(worst, std::abs(ms));
    total += ms;
    ++count;
  }
  if (count > 0)
    std::printf("mean %+.2f ms, worst %.2f ms over %d rows\n", total / count, worst, count);
  return 0;
}
