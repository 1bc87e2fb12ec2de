#include "tests/harness/virtual_pc.h"

#include "core/driver.h"
#include "host/session/presentation_tags.h"

namespace testing_pc {

void RefreshLog::OnRefresh(const host::Refresh& r) {
  Shot shot{r.number, r.time, r.mode, {}, *r.dac, r.tags};
  if (keep_pixels_) shot.pixels.assign(r.pixels, r.pixels + platform::kScreenBytes);
  shots_.push_back(std::move(shot));
}

music::ScriptedSong WholeSong() {
  music::ScriptedSong song;
  for (uint16_t p = 0; p <= 26; ++p) song.Rows(p, 0, 63);
  return song;
}

namespace {
platform::MachineConfig ConfigFor(const VirtualPcOptions& options) {
  platform::MachineConfig config;
  config.virtual_time = true;
  config.frames_per_second = options.frames_per_second;
  config.frame_writes = options.frame_writes;
  config.heap_bytes = options.heap_bytes;
  return config;
}
}  // namespace

VirtualPc::VirtualPc(const VirtualPcOptions& options)
    : machine_(ConfigFor(options)),
      scope_(machine_),
      display_(host::PresentationTagsAt),
      log_(options.keep_pixels) {
  display_.AddOutput(&log_);
  machine_.AddSink(&display_);
  machine_.SetConsole(&console_);
}

VirtualPc::~VirtualPc() {
  music::ConfigureKit({});
}

void VirtualPc::UseSong(music::ScriptedSong song) {
  music::KitOptions options;
  options.sound = music::SoundChoice::kNone;
  options.script = std::make_shared<const music::ScriptedSong>(std::move(song));
  music::ConfigureKit(options);
}

int VirtualPc::Run(void (*program)()) {
  try {
    program();
    return 0;
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  }
}

int VirtualPc::RunProgram(int (*program)()) {
  try {
    return program();
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  }
}

}  // namespace testing_pc
