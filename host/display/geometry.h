#pragma once
// The shape the picture is shown at: the mode's 320 x 200 pixels fill a 4:3 monitor, so each
// pixel is 6/5 as tall as it is wide. Every output that scales or labels the picture reads it
// from here.
#include "platform/vga.h"

namespace host {

// The picture's shape, width : height.
inline constexpr int kAspectWidth = 4;
inline constexpr int kAspectHeight = 3;
// A pixel's shape, width : height: (4 / 320) : (3 / 200) in lowest terms.
inline constexpr int kPixelWidth = 5;
inline constexpr int kPixelHeight = 6;
static_assert(kPixelWidth * kAspectHeight * platform::kScreenWidth ==
              kPixelHeight * kAspectWidth * platform::kScreenHeight);

// The height of the picture shown `width` wide (240 for 320), rounded down.
constexpr int PictureHeightFor(int width) {
  return width * kAspectHeight / kAspectWidth;
}

struct Box {
  int x, y, w, h;
};

// The largest 4:3 rectangle centred in an output of out_w x out_h.
constexpr Box Letterbox(int out_w, int out_h) {
  int w = out_w, h = PictureHeightFor(out_w);
  if (h > out_h) h = out_h, w = out_h * kAspectWidth / kAspectHeight;
  return {(out_w - w) / 2, (out_h - h) / 2, w, h};
}

}  // namespace host
