#include "host/display/changed_rows.h"

#include <cstring>

namespace host {

SourceRows ChangedRows(const uint8_t* now, const uint8_t* before) {
  constexpr int kW = platform::kScreenWidth;
  SourceRows changed;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    changed[static_cast<size_t>(y)] = std::memcmp(now + y * kW, before + y * kW, kW) != 0;
  }
  return changed;
}

}  // namespace host
