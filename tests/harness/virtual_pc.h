#pragma once
// A machine in virtual time for tests: installed as the current machine, with a scripted song
// and a display that keeps every refresh it is shown.
#include <array>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "host/display/display_chain.h"
#include "music/kit_options.h"
#include "platform/machine.h"

namespace testing_pc {

// One refresh as the display saw it.
struct Shot {
  int64_t number;
  platform::Ticks time;
  uint8_t mode;
  std::vector<uint8_t> pixels;  // empty unless the recorder keeps pixels
  platform::Palette dac;
  host::RefreshTags tags;
};

class RefreshLog final : public host::RefreshSink {
 public:
  explicit RefreshLog(bool keep_pixels) : keep_pixels_(keep_pixels) {}
  void OnRefresh(const host::Refresh& r) override;
  const std::vector<Shot>& shots() const { return shots_; }
  void Clear() { shots_.clear(); }

 private:
  bool keep_pixels_;
  std::vector<Shot> shots_;
};

struct VirtualPcOptions {
  bool keep_pixels = false;  // a 64,000-byte copy per refresh
  std::optional<double> frames_per_second;
  std::function<size_t()> frame_writes;  // see platform::MachineConfig
  size_t heap_bytes = platform::kDefaultHeapBytes;
};

// Every position of the song from 0 to 26 once, row by row, at the default speed.
music::ScriptedSong WholeSong();

class VirtualPc {
 public:
  explicit VirtualPc(const VirtualPcOptions& options = {});
  ~VirtualPc();

  platform::Machine& machine() { return machine_; }
  RefreshLog& log() { return log_; }
  // Where more tagged sinks go.
  host::DisplayChain& display() { return display_; }
  std::string console() const { return console_.str(); }

  // The kit plays `song` from the next PlayModule.
  void UseSong(music::ScriptedSong song);
  // Runs `program` like the process would: its exit code, or the code it halted with.
  int Run(void (*program)());
  int RunProgram(int (*program)());

 private:
  platform::Machine machine_;
  platform::MachineScope scope_;
  host::DisplayChain display_;  // tags each refresh as the program runner does
  RefreshLog log_;
  std::ostringstream console_;
};

}  // namespace testing_pc
