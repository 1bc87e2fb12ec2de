#pragma once
// How the window puts a refresh on screen: on the GPU through SDL's renderer, or on the CPU
// straight into the window's surface where the only renderer is a software one. Both draw the
// same sharp picture (sharp_scale.h) letterboxed at 4:3.
#include <chrono>
#include <cstdint>

#include "host/display/frame_exchange.h"
#include "host/inside/inside_view.h"

namespace host {

// A still picture is drawn again this often all the same, in case the window lost its contents
// without saying so.
inline constexpr auto kRedrawStill = std::chrono::seconds(1);

// Where the inside view's panel goes beside the picture: at the output's right, in whole blocks,
// centred down (cut at both ends in an output less tall than it); the picture letterboxed in
// what is left. An output too narrow for both shows the picture alone.
struct PanelPlace {
  bool fits;
  int picture_w;  // the picture's part of the output, from its left
  int scale;
  int x, y;
};
inline constexpr int kLeastPictureWidth = 80;
constexpr PanelPlace PlacePanel(int out_w, int out_h) {
  const int scale = PanelScaleFor(out_h);
  const int panel_w = kPanelWidth * scale;
  if (out_w - panel_w < kLeastPictureWidth) return {false, out_w, scale, out_w, 0};
  return {true, out_w - panel_w, scale, out_w - panel_w, (out_h - kPanelHeight * scale) / 2};
}

class WindowPainter {
 public:
  virtual ~WindowPainter() = default;
  // The size drawn on, in pixels.
  virtual void OutputSize(int& w, int& h) const = 0;
  // Draws `frame` through `colours` (its DAC as ARGB) and presents it, with `panel` beside it
  // when there is one (PlacePanel). `shown` holds the indices of the picture painted last;
  // with `full` unset only what differs from it need be drawn again.
  virtual void Paint(const Frame& frame, const uint32_t (&colours)[256], const uint8_t* shown,
                     bool full, const PanelImage* panel) = 0;
  // Whether a present waits for the display's next refresh; a painter that never waits
  // ignores it.
  virtual void SetVsync(bool) {}
};

}  // namespace host
