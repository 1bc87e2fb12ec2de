#include "host/window/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/display/frame_pixels.h"

namespace host {
namespace {

constexpr int kW = platform::kScreenWidth;
constexpr int kH = platform::kScreenHeight;
// A still picture is drawn again when the window was exposed, and this often all the same, in
// case the window lost its contents without saying so.
constexpr auto kRedrawStill = std::chrono::seconds(1);

// Whether the renderer's GL runs on the CPU (Mesa's llvmpipe, softpipe, swrast): there, every
// textured draw is a software rasteriser's work, and drawing on the window surface is cheaper.
// VILKUSET_WINDOW=renderer or =surface decides instead.
bool RendererIsSoftware(SDL_Renderer* renderer) {
  if (const char* choice = std::getenv("VILKUSET_WINDOW")) {
    return std::string_view(choice) == "surface";
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
  if (std::string_view(info.name).find("opengl") == std::string_view::npos) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  const unsigned char* name = get_string(kGlRenderer);
  if (name == nullptr) return false;
  const std::string_view text(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (text.find(soft) != std::string_view::npos) return true;
  }
  return false;
}

// Whether the window's surface takes 0xAARRGGBB words as they are.
bool SurfaceIsArgb(SDL_Surface* surface) {
  return surface != nullptr && (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                                surface->format->format == SDL_PIXELFORMAT_ARGB8888);
}

}  // namespace

std::unique_ptr<Window> Window::Open(int width, int height, bool fullscreen, std::string& error) {
  std::unique_ptr<Window> w(new Window);
  // Hidden until the way of drawing is chosen: a GL renderer makes SDL replace the window.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window_ = SDL_CreateWindow("vilkuset", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, flags);
  if (w->window_ == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(w->window_, &mode) == 0)
    w->stats_.SetHostRefreshRate(mode.refresh_rate);
  w->argb_.resize(static_cast<size_t>(kW) * kH);
  w->renderer_ =
      SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (w->renderer_ == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  if (RendererIsSoftware(w->renderer_)) {
    SDL_DestroyRenderer(w->renderer_);
    w->renderer_ = nullptr;
    // Left to itself SDL would back the surface of a GL window with the same GL renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SurfaceIsArgb(SDL_GetWindowSurface(w->window_))) {
      SDL_ShowCursor(SDL_DISABLE);
      SDL_ShowWindow(w->window_);
      return w;
    }
    // A surface of another layout: the renderer after all.
    w->renderer_ =
        SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (w->renderer_ == nullptr) {
      error = SDL_GetError();
      return nullptr;
    }
  }
  w->frame_ = SDL_CreateTexture(w->renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kW, kH);
  if (w->frame_ == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetTextureScaleMode(w->frame_, SDL_ScaleModeNearest);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_ShowWindow(w->window_);
  return w;
}

Window::~Window() {
  if (prescale_) SDL_DestroyTexture(prescale_);
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

void Window::ResizePrescale(int out_w, int out_h) {
  const Box box = Letterbox(out_w, out_h);
  const int a = std::max(1, box.w / kW), b = std::max(1, box.h / kH);
  if (a == prescale_a_ && b == prescale_b_ && prescale_) return;
  if (prescale_) SDL_DestroyTexture(prescale_);
  prescale_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                kW * a, kH * b);
  SDL_SetTextureScaleMode(prescale_, SDL_ScaleModeLinear);
  prescale_a_ = a;
  prescale_b_ = b;
}

bool Window::Unchanged(const Frame& frame, int out_w, int out_h) const {
  return shown_ && !exposed_ && out_w == shown_w_ && out_h == shown_h_ &&
         frame.mode == shown_mode_ && std::chrono::steady_clock::now() - shown_at_ < kRedrawStill &&
         frame.dac == shown_dac_ &&
         std::memcmp(frame.pixels.data(), shown_pixels_.data(), shown_pixels_.size()) == 0;
}

void Window::Remember(const Frame& frame, int out_w, int out_h) {
  shown_ = true;
  shown_w_ = out_w;
  shown_h_ = out_h;
  shown_at_ = std::chrono::steady_clock::now();
  shown_mode_ = frame.mode;
  shown_pixels_ = frame.pixels;
  shown_dac_ = frame.dac;
}

void Window::Show(const Frame& frame) {
  int out_w = 0, out_h = 0;
  if (renderer_ != nullptr) {
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  } else {
    SDL_GetWindowSizeInPixels(window_, &out_w, &out_h);
  }
  if (Unchanged(frame, out_w, out_h)) {
    stats_.Unchanged(frame);
    return;
  }
  // The colours are worked out again only when the DAC changed.
  const bool new_colours = !shown_ || frame.dac != shown_dac_;
  if (new_colours) PaletteToArgb(frame.dac, colours_);
  const bool text_mode = frame.mode != platform::kMode13h;
  if (renderer_ != nullptr) {
    Remember(frame, out_w, out_h);
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frame_, nullptr, &texels, &pitch) == 0) {
      IndicesToArgb(frame.pixels.data(), text_mode, colours_, texels, pitch);
      SDL_UnlockTexture(frame_);
    }
    DrawWithRenderer(out_w, out_h);
  } else {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    const bool full = new_colours || exposed_ || frame.mode != shown_mode_ ||
                      surface != drawn_surface_ || out_w != shown_w_ || out_h != shown_h_ ||
                      std::chrono::steady_clock::now() - drawn_whole_at_ >= kRedrawStill;
    const SourceRows changed =
        full ? SourceRows().set() : ChangedRows(frame.pixels.data(), shown_pixels_.data());
    Remember(frame, out_w, out_h);
    IndicesToArgb(frame.pixels.data(), text_mode, colours_, argb_.data(), kW * 4, changed);
    DrawOnSurface(surface, changed, full);
  }
  exposed_ = false;
  stats_.Presented(frame);
}

void Window::DrawWithRenderer(int out_w, int out_h) {
  ResizePrescale(out_w, out_h);
  SDL_SetRenderTarget(renderer_, prescale_);
  SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const Box box = Letterbox(out_w, out_h);
  const SDL_Rect rect{box.x, box.y, box.w, box.h};
  SDL_RenderCopy(renderer_, prescale_, nullptr, &rect);
  SDL_RenderPresent(renderer_);
}

void Window::DrawOnSurface(SDL_Surface* surface, const SourceRows& changed, bool full) {
  // The surface is made again after a resize; its size is the window's in pixels.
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

void Window::ToggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

int Window::DisplayHz() const {
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) != 0 || mode.refresh_rate <= 0) return 60;
  return mode.refresh_rate;
}

}  // namespace host
