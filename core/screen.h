#pragma once
// Mode 13h screen and palette primitives: the frame's bytes, the DAC and the retrace.
#include <cstdint>

#include "platform/pc.h"
#include "platform/vga.h"

// The displayed frame: byte kScreenWidth y + x is pixel (x, y), row 0 at the top.
inline uint8_t* ScreenMemory() {
  return pc::VideoMemory();
}
inline constexpr int kScreenWidth = platform::kScreenWidth;  // also the bytes of a row
inline constexpr int kScreenBytes = platform::kScreenBytes;

inline constexpr uint8_t kGraphicsMode = platform::kMode13h;
inline constexpr uint8_t kTextMode = platform::kMode03h;

// Through the video BIOS; mode 13h clears the frame and loads the default palette.
void SetVideoMode(uint8_t mode);
// Returns at the start of the next vertical retrace, never during the one it was called in.
void WaitRetrace();
// Each argument counts with its low 8 bits, of which the DAC keeps the low 6.
void SetColor(int index, int red, int green, int blue);
void ReadColor(int index, uint8_t& red, uint8_t& green, uint8_t& blue);
// Colour 0 white for two retraces, then black.
void FlashBackground();
// Colours 0..4 white for two retraces, then black; counts with LoopI.
void FlashLowColors();
void ClearScreen();
// Copies a 64,000-byte frame to the screen in one pass.
void ShowPicture(const uint8_t* frame);
// The melt: for `row` falling from 199 to `top_row`, row `row` is copied over every row from 199
// up to itself (counted in LoopK), so each row in turn is stretched down to the bottom of the
// screen. The copies go over the video bus, so the melt takes the time its bytes take.
void MeltDown(int16_t& row, int16_t top_row);
