#pragma once
// The window's picture on X11 without a GPU, where the box is a whole multiple of 320 wide (640,
// 960, 1280): the CPU draws the box's rows at the source's width (mixed down the rows as the
// sharp scale does) into shared memory, the X server takes the changed rows into a pixmap of its
// own and XRender spreads each pixel to its whole columns with the nearest filter, on a display
// connection of the painter's own. The program stores a half to a quarter of the bytes the
// surface painter does and waits for no round trip: the server says when it has read the shared
// image, and that is read at the next paint. Other sizes, and a moment the server cannot take
// the picture, are drawn by the surface painter (cpu_painter.h). The picture is the same to the
// bit: a scale of 1/2, 1/3 or 1/4 in XRender's fixed point lands every column inside its pixel.
#include <SDL.h>

#include <memory>

#include "host/window/cpu_painter.h"
#include "host/window/window_painter.h"

namespace host {

class XRenderPainter final : public WindowPainter {
 public:
  // nullptr when the window is not on X11 or its server lacks shared memory or XRender.
  static std::unique_ptr<XRenderPainter> Make(SDL_Window* window);
  ~XRenderPainter() override;
  XRenderPainter(const XRenderPainter&) = delete;
  XRenderPainter& operator=(const XRenderPainter&) = delete;

  void OutputSize(int& w, int& h) const override;
  void Paint(const Frame& frame, const uint32_t (&colours)[256], const uint8_t* shown, bool full,
             const PanelImage* panel) override;

 private:
  struct X;  // the X server's objects, kept out of this header (Xlib's macros)
  explicit XRenderPainter(SDL_Window* window);
  bool Resize(int out_w, int out_h, int copies);
  void WaitUntilImageRead();

  SDL_Window* window_;
  std::unique_ptr<X> x_;
  CpuPainter fallback_;
  SharpScaler scaler_;
  std::vector<uint32_t> argb_;  // the frame as host pixels, 320 x 200
  bool drawn_by_fallback_ = false;
  std::chrono::steady_clock::time_point drawn_whole_at_{};
};

}  // namespace host
