#pragma once
// Stand-ins for the host's sound output, clocked by the machine so tests stay in virtual time.
#include <memory>

#include "music/kit_error.h"
#include "music/sample_sink.h"
#include "music/sound_device.h"
#include "platform/machine.h"

namespace musictest {

// Takes frames from the source at the machine's pace and plays each `latency` frames later, as
// a sound card with that much buffered does.
class ClockedDevice final : public music::SoundDevice {
 public:
  // `lost_after`: frames after which the output goes away, as an unplugged one does; -1 never.
  ClockedDevice(music::AudioSource& source, int64_t latency, bool fail_on_close,
                int64_t lost_after = -1)
      : machine_(platform::CurrentMachine()),
        source_(source),
        latency_(latency),
        fail_on_close_(fail_on_close),
        lost_after_(lost_after),
        opened_at_(platform::SampleAt(machine_.Now(), music::kMixRate)) {}

  void Start() override { TakeUpTo(Now() + 1); }
  int64_t PlayingFrame() override {
    TakeUpTo(Now() + 1);
    return Now() - latency_;
  }
  void Close() override {
    if (fail_on_close_) throw music::KitError{"device would not close"};
  }
  bool Lost() override { return lost_after_ >= 0 && Now() >= lost_after_; }

 private:
  // Frames since the device was opened, by the machine's clock.
  int64_t Now() const { return platform::SampleAt(machine_.Now(), music::kMixRate) - opened_at_; }
  void TakeUpTo(int64_t end) {
    std::vector<int16_t> block;
    while (taken_ < end) {
      const int64_t frames = end - taken_;
      block.resize(2 * static_cast<size_t>(frames));
      source_.Fill(block.data(), static_cast<size_t>(frames));
      taken_ += frames;
    }
  }

  platform::Machine& machine_;
  music::AudioSource& source_;
  int64_t latency_;
  bool fail_on_close_;
  int64_t lost_after_;
  int64_t opened_at_;
  int64_t taken_ = 0;
};

// What a factory handed out, for the test to look at.
struct FactoryLog {
  int calls = 0;
  bool opened = false;
};

enum class HostOutput { kMissing, kFails, kOpens, kOpensFailsOnClose };

inline music::SoundDeviceFactory MakeFactory(HostOutput output, FactoryLog& log,
                                             int64_t latency = 0, int64_t lost_after = -1) {
  if (output == HostOutput::kMissing) return {};
  return [output, &log, latency,
          lost_after](const music::DeviceRequest& request) -> std::unique_ptr<music::SoundDevice> {
    ++log.calls;
    if (output == HostOutput::kFails) return nullptr;
    log.opened = true;
    return std::make_unique<ClockedDevice>(*request.source, latency,
                                           output == HostOutput::kOpensFailsOnClose, lost_after);
  };
}

}  // namespace musictest
