#pragma once
// The name of the viewer's screenshot, the same in every output: where it stands and which
// refresh it is.
#include <cstdint>
#include <string>

namespace host {

// "vilkuset-position12-row34-refresh006789" (".png" to add): the song pair and the refresh's
// number (the name of the same refresh's file in a folder recording is 006789.png).
std::string ScreenshotName(uint16_t position, uint16_t row, int64_t refresh);

}  // namespace host
