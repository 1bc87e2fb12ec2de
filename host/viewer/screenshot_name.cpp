#include "host/viewer/screenshot_name.h"

#include <cstdio>

namespace host {

std::string ScreenshotName(uint16_t position, uint16_t row, int64_t refresh) {
  char name[96];
  std::snprintf(name, sizeof name, "vilkuset-position%02u-row%02u-refresh%06lld",
                static_cast<unsigned>(position), static_cast<unsigned>(row),
                static_cast<long long>(refresh));
  return name;
}

}  // namespace host
