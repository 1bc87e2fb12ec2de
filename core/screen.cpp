#include "core/screen.h"

#include <cstring>

#include "core/globals.h"
#include "pictures/pictures.h"
#include "platform/vga.h"

// The pictures are whole frames; the pictures folder knows nothing of the PC, so it is checked
// here.
static_assert(kPictureBytes == kScreenBytes);

namespace {
uint8_t Byte(int v) {
  return static_cast<uint8_t>(v);
}
}  // namespace

void SetVideoMode(uint8_t mode) {
  pc::SetVideoModeBios(mode);
}

void WaitRetrace() {
  while (pc::In(platform::kInputStatusPort) & platform::kRetraceBit) {
  }
  while (!(pc::In(platform::kInputStatusPort) & platform::kRetraceBit)) {
  }
}

void SetColor(int index, int red, int green, int blue) {
  pc::Out(platform::kDacWriteIndexPort, Byte(index));
  pc::Out(platform::kDacDataPort, Byte(red));
  pc::Out(platform::kDacDataPort, Byte(green));
  pc::Out(platform::kDacDataPort, Byte(blue));
}

void ReadColor(int index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  pc::Out(platform::kDacReadIndexPort, Byte(index));
  red = pc::In(platform::kDacDataPort);
  green = pc::In(platform::kDacDataPort);
  blue = pc::In(platform::kDacDataPort);
}

void FlashBackground() {
  SetColor(0, 63, 63, 63);
  WaitRetrace();
  WaitRetrace();
  SetColor(0, 0, 0, 0);
}

void FlashLowColors() {
  for (LoopI = 0;; LoopI = static_cast<int16_t>(LoopI + 1)) {
    SetColor(LoopI, 63, 63, 63);
    if (LoopI == 4) break;
  }
  WaitRetrace();
  WaitRetrace();
  for (LoopI = 0;; LoopI = static_cast<int16_t>(LoopI + 1)) {
    SetColor(LoopI, 0, 0, 0);
    if (LoopI == 4) break;
  }
}

void ClearScreen() {
  std::memset(ScreenMemory(), 0, kScreenBytes);
}

void ShowPicture(const uint8_t* frame) {
  std::memcpy(ScreenMemory(), frame, kScreenBytes);
}

void MeltDown(int16_t& row, int16_t top_row) {
  constexpr int16_t kBottomRow = 199;
  uint8_t* const screen = ScreenMemory();
  for (row = kBottomRow;; row = static_cast<int16_t>(row - 1)) {
    for (LoopK = kBottomRow;; LoopK = static_cast<int16_t>(LoopK - 1)) {
      pc::BusMove(screen + kScreenWidth * LoopK, screen + kScreenWidth * row, kScreenWidth);
      if (LoopK == row) break;
    }
    if (row == top_row) break;
  }
}
