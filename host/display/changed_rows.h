#pragma once
// Which of a refresh's 200 rows differ from the picture on screen, so that the window redraws
// only those (the dot-lattice plasmas leave every other row black, say).
#include <bitset>
#include <cstdint>

#include "platform/vga.h"

namespace host {

using SourceRows = std::bitset<platform::kScreenHeight>;

// The rows whose 320 indices differ between two 320 x 200 frames.
SourceRows ChangedRows(const uint8_t* now, const uint8_t* before);

}  // namespace host
