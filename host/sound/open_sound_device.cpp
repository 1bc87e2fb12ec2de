#include "host/sound/open_sound_device.h"

#include <cstdlib>
#include <string_view>

#include "host/sound/pulse_sound_device.h"
#include "host/sound/sdl_sound_device.h"

namespace host {

std::unique_ptr<music::SoundDevice> OpenHostSoundDevice(const music::DeviceRequest& request) {
  // SDL_AUDIODRIVER naming another driver (dummy, alsa, disk) is obeyed as SDL would.
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  const bool pulse_allowed = driver == nullptr || *driver == '\0' ||
                             std::string_view(driver) == "pulseaudio" ||
                             std::string_view(driver) == "pipewire";
  if (pulse_allowed) {
    if (auto device = OpenPulseSoundDevice(request)) return device;
  }
  return OpenSdlSoundDevice(request);
}

}  // namespace host
