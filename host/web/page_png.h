#pragma once
// The page's screenshot: the refresh shown as the same 320 x 200 indexed PNG a folder recording
// writes for it (its indices, its DAC widened as the palette, the pixels' 6:5 shape), decoding to
// exactly what the native file holds. The page's program has no zlib: the pixels go into the
// file as stored deflate blocks, so it is larger (some 65 KB) and its bytes differ from the
// native file's.
#include <cstdint>
#include <vector>

#include "platform/vga.h"

namespace host::web {

std::vector<uint8_t> StoredRefreshPng(const uint8_t* pixels, const platform::Palette& dac);

}  // namespace host::web
