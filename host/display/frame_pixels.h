#pragma once
// A refresh as host pixels: the DAC's 6-bit entries widened to 8-bit ARGB, each index looked up.
#include <cstdint>

#include "host/display/changed_rows.h"
#include "platform/default_palette.h"

namespace host {

// 0xAARRGGBB for each DAC entry, opaque; the top two bits repeat into the bottom two, so 63 is 255.
void PaletteToArgb(const platform::Palette& dac, uint32_t (&colours)[256]);

// The 320 x 200 indices through `colours` into rows `pitch` bytes apart; all black for text mode.
void IndicesToArgb(const uint8_t* pixels, bool text_mode, const uint32_t (&colours)[256],
                   void* texels, int pitch);
// The same for the `rows` set only; the others are left as they are.
void IndicesToArgb(const uint8_t* pixels, bool text_mode, const uint32_t (&colours)[256],
                   void* texels, int pitch, const SourceRows& rows);

}  // namespace host
