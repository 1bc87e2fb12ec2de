#include "host/sound/sdl_sound_device.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string_view>

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

class SdlSoundDevice final : public music::SoundDevice {
 public:
  SdlSoundDevice(music::AudioSource& source, int rate) : source_(source), rate_(rate) {}
  ~SdlSoundDevice() override { Shut(); }

  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = rate_;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kSdlBufferFrames;
    want.callback = &SdlSoundDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      Shut();
      return false;
    }
    buffer_frames_ = have.samples;
    // SDL's dummy and disk drivers take a block the moment the callback returns it; a real
    // output still plays the block before while the new one waits behind it.
    const std::string_view driver = SDL_GetCurrentAudioDriver();
    buffers_behind_ = driver == "dummy" || driver == "disk" ? 1 : 2;
    return true;
  }

  void Start() override { SDL_PauseAudioDevice(device_, 0); }

  // At each callback what is heard starts `buffers_behind_` blocks behind the frames handed
  // over and moves on at the mix rate for one block's time, until the next callback.
  int64_t PlayingFrame() override {
    std::lock_guard lock(mutex_);
    const int64_t behind = buffers_behind_ * buffer_frames_;
    if (callbacks_ == 0) return -behind;
    const double elapsed = std::chrono::duration<double>(Clock::now() - last_callback_).count();
    const auto advanced = static_cast<int64_t>(elapsed * rate_);
    return frames_handed_ - behind + std::min<int64_t>(advanced, buffer_frames_);
  }

  // SDL's closing cannot fail.
  void Close() override { Shut(); }

  // SDL stops a device it has lost (SDL_AUDIODEVICEREMOVED) and calls the callback no more.
  bool Lost() override {
    return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
  }

 private:
  static void Callback(void* self, Uint8* stream, int bytes) {
    static_cast<SdlSoundDevice*>(self)->Pull(stream, bytes);
  }

  void Pull(Uint8* stream, int bytes) {
    const auto frames = static_cast<size_t>(bytes) / (2 * sizeof(int16_t));
    source_.Fill(reinterpret_cast<int16_t*>(stream), frames);
    std::lock_guard lock(mutex_);
    frames_handed_ += static_cast<int64_t>(frames);
    last_callback_ = Clock::now();
    ++callbacks_;
  }

  void Shut() {
    if (device_ != 0) {
      SDL_CloseAudioDevice(device_);  // waits for a running callback to return
      device_ = 0;
    }
    if (subsystem_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem_ = false;
    }
  }

  music::AudioSource& source_;
  int rate_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  int64_t buffer_frames_ = kSdlBufferFrames;
  int64_t buffers_behind_ = 2;

  std::mutex mutex_;  // the callback's bookkeeping, read by PlayingFrame
  int64_t frames_handed_ = 0;
  int64_t callbacks_ = 0;
  Clock::time_point last_callback_;
};

}  // namespace

std::unique_ptr<music::SoundDevice> OpenSdlSoundDevice(const music::DeviceRequest& request) {
  auto device = std::make_unique<SdlSoundDevice>(*request.source, request.rate);
  if (!device->Open()) return nullptr;
  return device;
}

}  // namespace host
