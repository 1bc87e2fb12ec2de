#pragma once
// The window's picture drawn by the CPU into the window's surface, for hosts whose only renderer
// is a software one (emulating GL costs several times more). Only the rows that read a changed
// source row go to the display, except for a full redraw: after a resize, and now and then in
// case the window lost parts of its contents.
#include <SDL.h>

#include <chrono>
#include <vector>

#include "host/display/sharp_scale.h"
#include "host/window/window_painter.h"

namespace host {

class CpuPainter final : public WindowPainter {
 public:
  explicit CpuPainter(SDL_Window* window);

  // Whether the window's surface takes 0xAARRGGBB words as they are.
  static bool SurfaceIsArgb(SDL_Surface* surface);

  void OutputSize(int& w, int& h) const override;
  void Paint(const Frame& frame, const uint32_t (&colours)[256], const uint8_t* shown, bool full,
             const PanelImage* panel) override;

 private:
  SDL_Window* window_;
  SharpScaler scaler_;
  std::vector<uint32_t> argb_;  // the frame as host pixels, 320 x 200
  // The surface last drawn whole, and when.
  SDL_Surface* drawn_surface_ = nullptr;
  std::chrono::steady_clock::time_point drawn_whole_at_{};
  int drawn_picture_w_ = 0;  // the picture's part of it
  uint64_t drawn_panel_revision_ = 0;
  std::vector<SDL_Rect> rects_;
};

}  // namespace host
