#pragma once
// The VGA card as the program reaches it: 64 KB of video memory at segment A000h and the DAC
// behind ports 3C7h, 3C8h and 3C9h. Timing (port 3DAh) lives with the machine's clock.
#include <array>
#include <cstdint>

#include "platform/default_palette.h"

namespace platform {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kScreenBytes = kScreenWidth * kScreenHeight;  // 64,000 shown
inline constexpr int kVideoMemoryBytes = 65536;                    // the whole window

inline constexpr uint16_t kDacReadIndexPort = 0x3C7;
inline constexpr uint16_t kDacWriteIndexPort = 0x3C8;
inline constexpr uint16_t kDacDataPort = 0x3C9;
inline constexpr uint16_t kInputStatusPort = 0x3DA;
inline constexpr uint8_t kRetraceBit = 0x08;

inline constexpr uint8_t kMode13h = 0x13;  // 320 x 200, 256 colours
inline constexpr uint8_t kMode03h = 0x03;  // 80 x 25 text

class Vga {
 public:
  Vga();

  uint8_t* Memory() { return memory_.data(); }
  const uint8_t* Memory() const { return memory_.data(); }
  const Palette& Dac() const { return dac_; }
  uint8_t Mode() const { return mode_; }

  // Video BIOS int 10h, function 00h. Mode 13h clears all 64 KB and loads the default palette,
  // every time it is set.
  void SetMode(uint8_t mode);

  // The DAC ports; other ports are ignored on write and read as FFh.
  void Out(uint16_t port, uint8_t value);
  uint8_t In(uint16_t port);

 private:
  alignas(64) std::array<uint8_t, kVideoMemoryBytes> memory_{};
  Palette dac_{};
  uint8_t mode_ = kMode03h;
  uint8_t write_index_ = 0;
  uint8_t read_index_ = 0;
  int write_component_ = 0;  // 0 red, 1 green, 2 blue
  int read_component_ = 0;
  std::array<uint8_t, 3> pending_{};  // a written entry takes effect with its blue
};

}  // namespace platform
