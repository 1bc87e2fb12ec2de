#pragma once
// The PC as the presentation's own code sees it: port I/O, the video memory window, the video
// BIOS, DOS and the two knobs of the machine's speed. Each call goes to the current machine.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace pc {

inline void Out(uint16_t port, uint8_t value) {
  platform::CurrentMachine().Out(port, value);
}
inline uint8_t In(uint16_t port) {
  return platform::CurrentMachine().In(port);
}
// Segment A000h: 65,536 bytes, of which the first 64,000 are on the screen.
inline uint8_t* VideoMemory() {
  return platform::CurrentMachine().VideoMemory();
}
inline void SetVideoModeBios(uint8_t mode) {
  platform::CurrentMachine().VideoBiosSetMode(mode);
}
// Marks the end of a drawn frame; the machine's drawing speed decides when it returns.
inline void FrameDone() {
  platform::CurrentMachine().FrameDone();
}
// A copy into or within video memory at the speed of the video bus.
inline void BusMove(uint8_t* dst, const uint8_t* src, size_t bytes) {
  platform::CurrentMachine().BusMove(dst, src, bytes);
}
// Heap memory, or run-time error 203 reported at `place`.
inline uint8_t* GetMem(size_t bytes, platform::CodePlace place) {
  uint8_t* block = platform::CurrentMachine().DosHeap().Allocate(bytes);
  if (block == nullptr) platform::CurrentMachine().RunTimeError(203, place);
  return block;
}
inline void FreeMem(uint8_t* block, size_t bytes) {
  platform::CurrentMachine().DosHeap().Release(block, bytes);
}
inline void WriteLine(const std::string& line) {
  platform::CurrentMachine().ConsoleWriteLine(line);
}
[[noreturn]] inline void Halt(int code) {
  platform::CurrentMachine().Exit(code);
}

}  // namespace pc
