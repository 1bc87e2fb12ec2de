#include "core/globals.h"

#include <cstring>

#include "core/tables.h"

// A blue field (1) with a yellow cross (29): columns 6..8 and rows 4..5. Column 0 is unused.
const uint8_t FlagPattern[10][21] = {
    {0, 1, 1, 1, 1, 1, 29, 29, 29, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 29, 29, 29, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 29, 29, 29, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 29, 29, 29, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29},
    {0, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29},
    {0, 1, 1, 1, 1, 1, 29, 29, 29, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 29, 29, 29, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 29, 29, 29, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 29, 29, 29, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};

const char ModuleFileName[13] = "vilkuset.mod";
Module* SongModule;

int16_t LoopI, LoopJ, LoopK, LoopM, LoopR, LoopL, PrevPhase;
uint8_t SavedPalette[256][3];
uint8_t* BackBuffer;

void ClearGlobals() {
  SongModule = nullptr;
  LoopI = LoopJ = LoopK = LoopM = LoopR = LoopL = PrevPhase = 0;
  std::memset(SavedPalette, 0, sizeof SavedPalette);
  BackBuffer = nullptr;
  ClearTables();
}
