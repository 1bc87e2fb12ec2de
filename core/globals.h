#pragma once
// The presentation's shared state: every global of fixed size, zero when the program starts.
#include <cstdint>

#include "music/midas.h"
#include "platform/vga.h"

// Base colour of each flag cell: rows 0..9, columns 1..20 (column 0 unused).
extern const uint8_t FlagPattern[10][21];
// The song file, with its terminating zero.
extern const char ModuleFileName[13];
extern Module* SongModule;

// The shared counters: signed 16-bit, used by the scenes as their loop variables.
extern int16_t LoopI, LoopJ, LoopK, LoopM, LoopR, LoopL, PrevPhase;

// The palette as the fade reads it back and raises it: 256 entries of red, green, blue.
extern uint8_t SavedPalette[256][3];

// The off-screen frame, 320 x 200 bytes laid out like the screen; from Setup to the flag scene.
inline constexpr int kBackBufferBytes = platform::kScreenBytes;
extern uint8_t* BackBuffer;

// Clears every global, as the run-time start-up does before the program runs.
void ClearGlobals();
