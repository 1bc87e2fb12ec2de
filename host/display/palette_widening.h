#pragma once
// The DAC's 6-bit levels as the 8-bit ones every output shows: the top two bits repeat into
// the bottom two, so 0 stays 0 and 63 becomes 255. Bits above the low six are ignored.
#include <cstdint>

namespace host {

constexpr uint8_t WidenSixBits(uint8_t level) {
  const unsigned six = level & 0x3Fu;
  return static_cast<uint8_t>((six << 2) | (six >> 4));
}

}  // namespace host
