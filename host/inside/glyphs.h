#pragma once
// The panel's font: printable ASCII in 5 x 7 glyphs, drawn for this program.
#include <array>
#include <cstdint>

namespace host {

// Column by column, bit 0 the top row; characters 32..126.
using Glyph = std::array<uint8_t, 5>;
const Glyph& GlyphOf(char c);

}  // namespace host
