#include "host/web/web_sound_device.h"

#include <emscripten.h>

// The worker's script (program-worker.js) keeps its sound in Module.sound; these reach it.
EM_JS(int, vilkuset_sound_ready, (int rate),
      { return Module.sound && Module.sound.ready(rate) ? 1 : 0; });
EM_JS(void, vilkuset_sound_start, (), { Module.sound.start(); });
EM_JS(double, vilkuset_sound_playing_frame, (), { return Module.sound.playingFrame(); });
EM_JS(void, vilkuset_sound_close, (), { Module.sound.close(); });
EM_JS(int, vilkuset_sound_lost, (), { return Module.sound.lost() ? 1 : 0; });

namespace host::web {
namespace {
WebSoundDevice* g_open = nullptr;
}

WebSoundDevice::~WebSoundDevice() {
  if (g_open == this) g_open = nullptr;
  if (open_) source_.LeaveLoudnessToOutput(false);
}

// The worklet plays the frames at the viewer's loudness: what is queued ahead is heard at a
// new loudness at once.
void WebSoundDevice::Start() {
  g_open = this;
  open_ = true;
  source_.LeaveLoudnessToOutput(true);
  vilkuset_sound_start();
}

int64_t WebSoundDevice::PlayingFrame() {
  return static_cast<int64_t>(vilkuset_sound_playing_frame());
}

void WebSoundDevice::Close() {
  if (!open_) return;
  open_ = false;
  source_.LeaveLoudnessToOutput(false);
  if (g_open == this) g_open = nullptr;
  vilkuset_sound_close();
}

bool WebSoundDevice::Lost() {
  return vilkuset_sound_lost() != 0;
}

const int16_t* WebSoundDevice::NextFrames(size_t frames) {
  block_.resize(2 * frames);
  source_.Fill(block_.data(), frames);
  return block_.data();
}

std::unique_ptr<music::SoundDevice> OpenWebSoundDevice(const music::DeviceRequest& request) {
  if (vilkuset_sound_ready(request.rate) == 0) return nullptr;
  return std::make_unique<WebSoundDevice>(*request.source);
}

WebSoundDevice* OpenDevice() {
  return g_open;
}

}  // namespace host::web
