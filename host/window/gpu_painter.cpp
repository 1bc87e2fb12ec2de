#include "host/window/gpu_painter.h"

#include "host/display/frame_pixels.h"
#include "host/display/sharp_scale.h"
#include "platform/vga.h"

namespace host {
namespace {

constexpr int kW = platform::kScreenWidth;
constexpr int kH = platform::kScreenHeight;

}  // namespace

std::unique_ptr<GpuPainter> GpuPainter::Make(SDL_Renderer* renderer, std::string& error) {
  std::unique_ptr<GpuPainter> painter(new GpuPainter(renderer));
  painter->frame_ =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
  if (painter->frame_ == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetTextureScaleMode(painter->frame_, SDL_ScaleModeNearest);
  return painter;
}

GpuPainter::~GpuPainter() {
  if (panel_) SDL_DestroyTexture(panel_);
  if (prescale_) SDL_DestroyTexture(prescale_);
  if (frame_) SDL_DestroyTexture(frame_);
  SDL_DestroyRenderer(renderer_);
}

void GpuPainter::OutputSize(int& w, int& h) const {
  SDL_GetRendererOutputSize(renderer_, &w, &h);
}

void GpuPainter::ResizePrescale(int out_w, int out_h) {
  const Prescale size = PrescaleFor(Letterbox(out_w, out_h));
  if (size == prescale_size_ && prescale_) return;
  if (prescale_) SDL_DestroyTexture(prescale_);
  prescale_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                kW * size.across, kH * size.down);
  SDL_SetTextureScaleMode(prescale_, SDL_ScaleModeLinear);
  prescale_size_ = size;
}

void GpuPainter::DrawPanel(const PanelImage& panel, const PanelPlace& place) {
  if (panel_ == nullptr) {
    panel_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               kPanelWidth, kPanelHeight);
    if (panel_ == nullptr) return;  // the picture alone, then
    SDL_SetTextureScaleMode(panel_, SDL_ScaleModeNearest);
  }
  SDL_UpdateTexture(panel_, nullptr, panel.pixels.data(), panel.width * 4);
  const SDL_Rect rect{place.x, place.y, kPanelWidth * place.scale, kPanelHeight * place.scale};
  SDL_RenderCopy(renderer_, panel_, nullptr, &rect);
}

// The renderer draws the whole picture each time.
void GpuPainter::Paint(const Frame& frame, const uint32_t (&colours)[256], const uint8_t*, bool,
                       const PanelImage* panel) {
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(frame_, nullptr, &texels, &pitch) == 0) {
    IndicesToArgb(frame.pixels.data(), frame.mode != platform::kMode13h, colours, texels, pitch);
    SDL_UnlockTexture(frame_);
  }
  int out_w = 0, out_h = 0;
  OutputSize(out_w, out_h);
  const PanelPlace place = PlacePanel(out_w, out_h);
  if (!place.fits) panel = nullptr;
  if (panel != nullptr) out_w = place.picture_w;
  ResizePrescale(out_w, out_h);
  SDL_SetRenderTarget(renderer_, prescale_);
  SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const Box box = Letterbox(out_w, out_h);
  const SDL_Rect rect{box.x, box.y, box.w, box.h};
  SDL_RenderCopy(renderer_, prescale_, nullptr, &rect);
  if (panel != nullptr) DrawPanel(*panel, place);
  SDL_RenderPresent(renderer_);
}

}  // namespace host
