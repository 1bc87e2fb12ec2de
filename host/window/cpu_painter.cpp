#include "host/window/cpu_painter.h"

#include "host/display/frame_pixels.h"
#include "platform/vga.h"

namespace host {
namespace {

constexpr int kW = platform::kScreenWidth;
constexpr int kH = platform::kScreenHeight;

}  // namespace

CpuPainter::CpuPainter(SDL_Window* window) : window_(window), argb_(static_cast<size_t>(kW) * kH) {}

bool CpuPainter::SurfaceIsArgb(SDL_Surface* surface) {
  return surface != nullptr && (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                                surface->format->format == SDL_PIXELFORMAT_ARGB8888);
}

void CpuPainter::OutputSize(int& w, int& h) const {
  SDL_GetWindowSizeInPixels(window_, &w, &h);
}

void CpuPainter::Paint(const Frame& frame, const uint32_t (&colours)[256], const uint8_t* shown,
                       bool full) {
  // The surface is made again after a resize; its size is the window's in pixels. A new one is
  // drawn whole.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  full = full || surface != drawn_surface_ ||
         std::chrono::steady_clock::now() - drawn_whole_at_ >= kRedrawStill;
  const SourceRows changed = full ? SourceRows().set() : ChangedRows(frame.pixels.data(), shown);
  IndicesToArgb(frame.pixels.data(), frame.mode != platform::kMode13h, colours, argb_.data(),
                kW * 4, changed);
  if (!SurfaceIsArgb(surface)) return;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (full) {
    scaler_.Draw(argb_.data(), surface->pixels, surface->w, surface->h, surface->pitch);
  } else {
    // Only the rows redrawn go to the display: X copies a fraction of the picture.
    rects_.clear();
    for (const Box& area : scaler_.Update(argb_.data(), changed, surface->pixels, surface->w,
                                          surface->h, surface->pitch)) {
      rects_.push_back({area.x, area.y, area.w, area.h});
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (full) {
    drawn_surface_ = surface;
    drawn_whole_at_ = std::chrono::steady_clock::now();
    SDL_UpdateWindowSurface(window_);
  } else if (!rects_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }
}

}  // namespace host
