// Runs the whole presentation in virtual time, as a recording does, and prints hashes of what it
// showed and played: every refresh's mode, pixels and palette, and every sound sample. Built both
// natively and for WebAssembly; the two must print the same.
//
//   whole_run_hash SONG.mod
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "core/driver.h"
#include "music/kit_options.h"
#include "platform/machine.h"

namespace {

// 64-bit FNV-1a: plain integer steps, the same on every machine.
class Hash {
 public:
  void Add(const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i) value_ = (value_ ^ p[i]) * 0x100000001B3ull;
  }
  uint64_t Value() const { return value_; }

 private:
  uint64_t value_ = 0xCBF29CE484222325ull;
};

class Hasher final : public platform::FrameSink, public music::SampleSink {
 public:
  void OnRefresh(const platform::Refresh& r) override {
    frames_.Add(&r.mode, 1);
    frames_.Add(r.pixels, platform::kScreenBytes);
    frames_.Add(r.dac->data(), sizeof(*r.dac));
    ++refreshes_;
    // A line every 1,000 refreshes, so that a difference shows where it began.
    if (refreshes_ % 1000 == 0) Print("at");
  }
  void OnSamples(int64_t first, const int16_t* stereo, size_t frames) override {
    if (first != samples_)
      std::printf("samples out of order at %lld\n", static_cast<long long>(first));
    // Byte by byte, low byte first, whatever the machine's order.
    for (size_t i = 0; i < 2 * frames; ++i) {
      const auto v = static_cast<uint16_t>(stereo[i]);
      const uint8_t bytes[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
      sound_.Add(bytes, 2);
    }
    samples_ += static_cast<int64_t>(frames);
  }
  void Print(const char* what) const {
    std::printf("%s refresh %lld frames %016llx samples %lld sound %016llx\n", what,
                static_cast<long long>(refreshes_),
                static_cast<unsigned long long>(frames_.Value()), static_cast<long long>(samples_),
                static_cast<unsigned long long>(sound_.Value()));
  }

 private:
  Hash frames_, sound_;
  int64_t refreshes_ = 0;
  int64_t samples_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: whole_run_hash SONG.mod\n");
    return 2;
  }
  Hasher hasher;
  music::KitOptions kit;
  kit.sound = music::SoundChoice::kNone;
  kit.song_path = argv[1];
  kit.sample_sink = &hasher;
  music::ConfigureKit(kit);

  platform::MachineConfig config;
  config.virtual_time = true;
  platform::Machine machine(config);
  std::ostringstream console;
  machine.SetConsole(&console);
  machine.AddSink(&hasher);
  // The same program on both machines: no runner of either host in between.
  int code = 0;
  {
    platform::MachineScope scope(machine);
    try {
      code = DemoProgram();
    } catch (const platform::ProgramExit& exit) {
      code = exit.code;
    }
  }
  hasher.Print("end");
  std::string text = console.str();
  for (char& c : text)
    if (c == '\n') c = '|';
  std::printf("exit %d console: %s\n", code, text.c_str());
  return 0;
}
