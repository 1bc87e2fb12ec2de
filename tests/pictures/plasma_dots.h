#pragma once
// The first plasma's dot at pixel (x, y) with the start-up wave tables and the phase counter at
// 73 on the top left dot: the background of the noise picture. Computed here from the wave
// formulas, independently of the program's tables.
#include <cstdint>

uint8_t PlasmaDot(int x, int y);  // x, y even
