#include "host/window.h"

#include <algorithm>

namespace host {
namespace {

constexpr int kW = platform::kScreenWidth;
constexpr int kH = platform::kScreenHeight;

uint32_t Widen(uint8_t six_bits) {
  return static_cast<uint32_t>((six_bits << 2) | (six_bits >> 4));
}

// The largest 4:3 rectangle centred in the output.
SDL_Rect Letterbox(int out_w, int out_h) {
  int w = out_w, h = out_w * 3 / 4;
  if (h > out_h) h = out_h, w = out_h * 4 / 3;
  return {(out_w - w) / 2, (out_h - h) / 2, w, h};
}

}  // namespace

std::unique_ptr<Window> Window::Open(int width, int height, bool fullscreen, std::string& error) {
  std::unique_ptr<Window> w(new Window);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window_ = SDL_CreateWindow("vilkuset", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, flags);
  if (w->window_ == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  w->renderer_ =
      SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (w->renderer_ == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  w->frame_ = SDL_CreateTexture(w->renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kW, kH);
  if (w->frame_ == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetTextureScaleMode(w->frame_, SDL_ScaleModeNearest);
  SDL_ShowCursor(SDL_DISABLE);
  return w;
}

Window::~Window() {
  if (prescale_) SDL_DestroyTexture(prescale_);
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

void Window::ResizePrescale(int out_w, int out_h) {
  const SDL_Rect box = Letterbox(out_w, out_h);
  const int a = std::max(1, box.w / kW), b = std::max(1, box.h / kH);
  if (a == prescale_a_ && b == prescale_b_ && prescale_) return;
  if (prescale_) SDL_DestroyTexture(prescale_);
  prescale_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                kW * a, kH * b);
  SDL_SetTextureScaleMode(prescale_, SDL_ScaleModeLinear);
  prescale_a_ = a;
  prescale_b_ = b;
}

void Window::Show(const Frame& frame) {
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(frame_, nullptr, &texels, &pitch) == 0) {
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
      const platform::Rgb6& c = frame.dac[i];
      colours[i] = 0xFF000000u | Widen(c.r) << 16 | Widen(c.g) << 8 | Widen(c.b);
    }
    const bool text_mode = frame.mode != platform::kMode13h;
    for (int y = 0; y < kH; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + y * pitch);
      const uint8_t* src = frame.pixels.data() + y * kW;
      for (int x = 0; x < kW; ++x) row[x] = text_mode ? 0xFF000000u : colours[src[x]];
    }
    SDL_UnlockTexture(frame_);
  }
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  ResizePrescale(out_w, out_h);
  SDL_SetRenderTarget(renderer_, prescale_);
  SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect box = Letterbox(out_w, out_h);
  SDL_RenderCopy(renderer_, prescale_, nullptr, &box);
  SDL_RenderPresent(renderer_);
}

void Window::ToggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace host
