#pragma once
// The window's picture through SDL's renderer: the frame in a 320 x 200 texture, prescaled by
// whole numbers with nearest neighbour into a second one, which is stretched bilinearly into
// the letterbox; presented with vsync unless told otherwise.
#include <SDL.h>

#include <memory>
#include <string>

#include "host/display/sharp_scale.h"
#include "host/window/window_painter.h"

namespace host {

class GpuPainter final : public WindowPainter {
 public:
  // Takes `renderer`; nullptr and `error` set when its texture cannot be made.
  static std::unique_ptr<GpuPainter> Make(SDL_Renderer* renderer, std::string& error);
  ~GpuPainter() override;
  GpuPainter(const GpuPainter&) = delete;
  GpuPainter& operator=(const GpuPainter&) = delete;

  void OutputSize(int& w, int& h) const override;
  void Paint(const Frame& frame, const uint32_t (&colours)[256], const uint8_t* shown, bool full,
             const PanelImage* panel) override;
  // Without vsync the present goes at once (swap interval 0).
  void SetVsync(bool on) override { SDL_RenderSetVSync(renderer_, on ? 1 : 0); }

 private:
  explicit GpuPainter(SDL_Renderer* renderer) : renderer_(renderer) {}
  void ResizePrescale(int out_w, int out_h);
  void DrawPanel(const PanelImage& panel, const PanelPlace& place);

  SDL_Renderer* renderer_;
  SDL_Texture* frame_ = nullptr;     // 320 x 200, streaming
  SDL_Texture* prescale_ = nullptr;  // 320a x 200b, render target
  SDL_Texture* panel_ = nullptr;     // the inside view's, made when first shown
  Prescale prescale_size_{};
};

}  // namespace host
