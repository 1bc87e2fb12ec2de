#pragma once
// The wave tables of the plasmas and the path tables of the flag, and what a read outside them
// yields. The drawing loops only add table entries; no sine is evaluated while drawing.
#include <cstdint>

// RowWave[i] is entry i and ColWave[i] entry 255 + i (i = 1..255) of one store, so ColWave[c]
// for c = -254..0 reads RowWave[255 + c]. Entry 0 is unused.
inline constexpr int kWaveEntries = 510;
extern int16_t WaveStore[kWaveEntries + 1];

// Slots 1..225 hold the path; 226..255 stay 0.
inline constexpr int kPathSlots = 255;
extern int16_t PathX[kPathSlots + 1];
extern int16_t PathY[kPathSlots + 1];

// Fills RowWave[i] = Round(RowAmp sin(RowMul i / 255)), ColWave[i] = Round(ColAmp cos(ColMul i /
// 255)) for i = 1..255, counting with LoopI.
void BuildWaves(int16_t RowMul, double RowAmp, int16_t ColMul, double ColAmp);
// Fills PathX and PathY slots 1..225, counting with LoopI.
void BuildPaths();
void ClearTables();

// What a read outside the store yields: RowWave at 0 or below is this fixed value (its low byte
// makes the first plasma's top row match the frame in the noise picture).
inline constexpr int16_t kRowWaveBelowStore = 156;

// Store entry e (1..510), taken cyclically outside, so a column term read far out of the
// tables keeps moving across the screen. Wave indices are 16-bit, so e - 1 stays above
// -65 x 510 and the wrap is one unsigned division.
inline int16_t WaveStoreWrapped(int e) {
  if (e >= 1 && e <= kWaveEntries) return WaveStore[e];
  return WaveStore[1 + static_cast<unsigned>(e - 1 + 65 * kWaveEntries) % kWaveEntries];
}

inline int16_t RowWave(int16_t i) {
  return i >= 1 ? WaveStoreWrapped(i) : kRowWaveBelowStore;
}
inline int16_t ColWave(int16_t i) {
  return WaveStoreWrapped(255 + i);
}

// Path slot s: the table for 1..255, and beyond it the formula that filled slots 1..225,
// continued, so the flag waves on smoothly.
int16_t PathXAt(int slot);
int16_t PathYAt(int slot);
