#pragma once
// The two still pictures of the short song, as a recording of it has them: the interlude's text
// over its frozen plasma (the longest run of equal refreshes in the interlude) and the closing
// picture (the last refresh). What a terminal shows of them is held against these.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/png_read.h"

namespace terminaltest {

// Records `song` with `program` into `folder`/rec/; empty if the recording fails or has no
// interlude still.
std::vector<testsupport::RgbPicture> RecordStills(const std::string& program,
                                                  const std::string& song,
                                                  const std::filesystem::path& folder);

// The largest difference of a channel between two 0xRRGGBB colours.
int ChannelDistance(uint32_t a, uint32_t b);

// How many of the still's 64,000 pixels a screen shows in another colour (a channel more than
// `tolerance` off), each looked for at the middle of the block it becomes in the picture at
// (left, top) of width x height; `at(x, y)` is the screen's pixel.
template <class Screen>
int PixelsOff(const Screen& at, const testsupport::RgbPicture& still, int left, int top, int width,
              int height, int tolerance) {
  int wrong = 0;
  for (int sy = 0; sy < 200; ++sy)
    for (int sx = 0; sx < 320; ++sx) {
      const uint32_t shown =
          at(left + (2 * sx + 1) * width / 640, top + (2 * sy + 1) * height / 400);
      wrong += ChannelDistance(shown, still.rgb[static_cast<size_t>(sy) * 320 + sx]) > tolerance;
    }
  return wrong;
}

}  // namespace terminaltest
