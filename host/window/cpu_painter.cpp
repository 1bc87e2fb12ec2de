/*
 * Draws a frame into the window's own surface with the CPU and tells SDL which parts to show.
 * Colour indices become host pixels in a buffer kept between calls, the scaler writes those to the
 * surface, and the panel goes to their right. What was last drawn whole is remembered and decides
 * whether the next call may draw changed rows only.
 */
#include "host/window/cpu_painter.h"

#include <algorithm>
#include <cstddef>

#include "host/display/frame_pixels.h"
#include "platform/vga.h"

namespace host {
namespace {

constexpr int kW = platform::kScreenWidth;
constexpr int kH = platform::kScreenHeight;

}  // namespace

CpuPainter::CpuPainter(SDL_Window* window) : window_(window), argb_(static_cast<size_t>(kW) * kH) {}

// SDL's RGB888 also takes 32 bits a pixel, its top byte unused, so the same words suit both
// formats.
bool CpuPainter::SurfaceIsArgb(SDL_Surface* surface) {
  return surface != nullptr && (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                                surface->format->format == SDL_PIXELFORMAT_ARGB8888);
}

void CpuPainter::OutputSize(int& w, int& h) const {
  SDL_GetWindowSizeInPixels(window_, &w, &h);
}

void CpuPainter::Paint(const Frame& frame, const uint32_t (&colours)[256], const uint8_t* shown,
                       bool full, const PanelImage* panel) {
  // The surface is made again after a resize; its size is the window's in pixels. A new one is
  // drawn whole.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  const PanelPlace place = PlacePanel(surface->w, surface->h);
  if (!place.fits) panel = nullptr;
  const int picture_w = panel != nullptr ? place.picture_w : surface->w;
  // Drawing changed rows alone needs the rest of the picture still in place: the same surface, and
  // the same picture width, which changes when the panel comes or goes.
  full = full || surface != drawn_surface_ || picture_w != drawn_picture_w_ ||
         std::chrono::steady_clock::now() - drawn_whole_at_ >= kRedrawStill;
  const SourceRows changed = full ? SourceRows().set() : ChangedRows(frame.pixels.data(), shown);
  // Rows outside `changed` keep their pixels from earlier calls. The buffer has no padding: 320 *
  // 4 = 1280 bytes a row.
  IndicesToArgb(frame.pixels.data(), frame.mode != platform::kMode13h, colours, argb_.data(),
                kW * 4, changed);
  if (!SurfaceIsArgb(surface)) return;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  rects_.clear();
  if (full) {
    scaler_.Draw(argb_.data(), surface->pixels, picture_w, surface->h, surface->pitch);
  } else {
    // Only the rows redrawn go to the display: X copies a fraction of the picture.
    for (const Box& area : scaler_.Update(argb_.data(), changed, surface->pixels, picture_w,
                                          surface->h, surface->pitch)) {
      rects_.push_back({area.x, area.y, area.w, area.h});
    }
  }
  // The panel stays on the surface between calls, so a partial draw repeats it only for a new
  // revision.
  if (panel != nullptr && (full || panel->revision != drawn_panel_revision_)) {
    drawn_panel_revision_ = panel->revision;
    auto* pixels = static_cast<uint32_t*>(surface->pixels);
    if (full) {  // the panel's column, black around the panel
      for (int y = 0; y < surface->h; ++y) {
        // The pitch counts bytes and may exceed the width times 4, so rows are stepped in bytes.
        uint32_t* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                        static_cast<std::ptrdiff_t>(y) * surface->pitch);
        std::fill(row + picture_w, row + surface->w, 0xFF000000u);
      }
    }
    DrawScaled(*panel, place.scale, pixels, surface->w, surface->h, surface->pitch, place.x,
               place.y);
    rects_.push_back({place.x, std::max(place.y, 0), surface->w - place.x,
                      std::min(kPanelHeight * place.scale, surface->h)});
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // Only a whole draw restarts the time to the next one; with no rectangles, nothing is sent.
  if (full) {
    drawn_surface_ = surface;
    drawn_picture_w_ = picture_w;
    drawn_whole_at_ = std::chrono::steady_clock::now();
    SDL_UpdateWindowSurface(window_);
  } else if (!rects_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }
}

}  // namespace host
