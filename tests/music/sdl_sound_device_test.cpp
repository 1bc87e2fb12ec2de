// The SDL2 output, on SDL's dummy driver: no test needs a sound card.
#include "host/sound/sdl_sound_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "tests/music/kit_fixture.h"

namespace musictest {
namespace {

class CountingSource final : public music::AudioSource {
 public:
  void Fill(int16_t* stereo, size_t frames) override {
    std::fill(stereo, stereo + 2 * frames, int16_t{0});
    std::lock_guard lock(mutex_);
    filled_ += static_cast<int64_t>(frames);
    changed_.notify_all();
  }
  // Waits (for a few milliseconds, on SDL's thread) until `frames` have been asked for.
  bool WaitFor(int64_t frames) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return filled_ >= frames; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int64_t filled_ = 0;
};

void UseDriver(const char* driver) {
  SDL_setenv("SDL_AUDIODRIVER", driver, 1);
}

TEST(SdlSoundDevice, DummyDriverPullsBlocksAndPlaysBehindThem) {
  UseDriver("dummy");
  CountingSource source;
  auto device = host::OpenSdlSoundDevice({music::kMixRate, &source});
  ASSERT_NE(device, nullptr) << SDL_GetError();
  EXPECT_LT(device->PlayingFrame(), 0) << "nothing is heard before the first block";
  device->Start();
  ASSERT_TRUE(source.WaitFor(host::kSdlBufferFrames));
  const int64_t playing = device->PlayingFrame();
  EXPECT_GE(playing, -host::kSdlBufferFrames);
  device->Close();
}

TEST(SdlSoundDevice, NoDeviceWhenSdlHasNoAudio) {
  UseDriver("no-such-driver");
  CountingSource source;
  EXPECT_EQ(host::OpenSdlSoundDevice({music::kMixRate, &source}), nullptr);
}

struct Fallback {
  music::SoundChoice choice;
  const char* console;
};

class SdlFallback : public ::testing::TestWithParam<Fallback> {};

// A machine in real time, as the window runs it: the host output is tried only there.
TEST_P(SdlFallback, WithoutAudioAutoIsSilentAndHostIsAnError) {
  UseDriver("no-such-driver");
  platform::Machine machine{platform::MachineConfig{}};
  platform::MachineScope scope(machine);
  std::ostringstream console;
  machine.SetConsole(&console);
  music::KitOptions options;
  options.sound = GetParam().choice;
  options.host_device = host::OpenSdlSoundDevice;
  music::ConfigureKit(options);
  const Ending ending = RunUntilExit([] { InitMusic(); });
  EXPECT_EQ(console.str(), GetParam().console);
  EXPECT_EQ(ending.code, *GetParam().console == 0 ? 0 : 1);
  RunUntilExit([] { CloseMusic(); });
  music::ConfigureKit({});
}

INSTANTIATE_TEST_SUITE_P(Choices, SdlFallback,
                         ::testing::Values(Fallback{music::SoundChoice::kAuto, ""},
                                           Fallback{
                                               music::SoundChoice::kHost,
                                               "MIDAS Error: Sound Device hardware failure\n"}));

}  // namespace
}  // namespace musictest
