#include "host/window/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/display/frame_pixels.h"
#include "host/window/cpu_painter.h"
#include "host/window/gpu_painter.h"
#if VILKUSET_XRENDER
#include "host/window/xrender_painter.h"
#endif

namespace host {
namespace {

// Whether the renderer's GL runs on the CPU (Mesa's llvmpipe, softpipe, swrast): there, every
// textured draw is a software rasteriser's work, and drawing on the window surface is cheaper.
// VILKUSET_WINDOW=renderer, =surface or =xrender decides instead.
bool RendererIsSoftware(SDL_Renderer* renderer) {
  if (const char* choice = std::getenv("VILKUSET_WINDOW")) {
    return std::string_view(choice) != "renderer";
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
  w->delay_ = PresentDelay(std::chrono::nanoseconds(1'000'000'000 / w->DisplayHz()));
  auto make_renderer = [&] {
    return SDL_CreateRenderer(w->window_, -1,
                              SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  };
  SDL_Renderer* renderer = make_renderer();
  if (renderer == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  if (RendererIsSoftware(renderer)) {
    SDL_DestroyRenderer(renderer);
    // Left to itself SDL would back the surface of a GL window with the same GL renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#if VILKUSET_XRENDER
    // VILKUSET_WINDOW=xrender: the X server spreads the columns. Under Xvfb that saved the
    // program 0.2% of a core and cost the server 1% (pixman's nearest scaling against its
    // copy), so the surface painter stays the default.
    const char* choice = std::getenv("VILKUSET_WINDOW");
    if (choice != nullptr && std::string_view(choice) == "xrender")
      w->painter_ = XRenderPainter::Make(w->window_);
#endif
    if (w->painter_) {
      // Drawn by the X server.
    } else if (CpuPainter::SurfaceIsArgb(SDL_GetWindowSurface(w->window_))) {
      w->painter_ = std::make_unique<CpuPainter>(w->window_);
    } else {
      // A surface of another layout: the renderer after all.
      renderer = make_renderer();
      if (renderer == nullptr) {
        error = SDL_GetError();
        return nullptr;
      }
    }
  }
  if (!w->painter_) {
    w->painter_ = GpuPainter::Make(renderer, error);
    if (!w->painter_) return nullptr;
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_ShowWindow(w->window_);
  return w;
}

Window::~Window() {
  painter_.reset();
  if (window_) SDL_DestroyWindow(window_);
}

bool Window::Unchanged(const Frame& frame, const PanelImage* panel, int out_w, int out_h) const {
  if (shown_with_panel_ != (panel != nullptr)) return false;
  if (panel != nullptr && panel->revision != shown_panel_revision_) return false;
  return shown_ && !exposed_ && out_w == shown_w_ && out_h == shown_h_ &&
         frame.mode == shown_mode_ && std::chrono::steady_clock::now() - shown_at_ < kRedrawStill &&
         frame.dac == shown_dac_ &&
         std::memcmp(frame.pixels.data(), shown_pixels_.data(), shown_pixels_.size()) == 0;
}

void Window::Remember(const Frame& frame, const PanelImage* panel, int out_w, int out_h) {
  shown_ = true;
  shown_with_panel_ = panel != nullptr;
  if (panel != nullptr) shown_panel_revision_ = panel->revision;
  shown_w_ = out_w;
  shown_h_ = out_h;
  shown_at_ = std::chrono::steady_clock::now();
  shown_mode_ = frame.mode;
  shown_pixels_ = frame.pixels;
  shown_dac_ = frame.dac;
}

void Window::Show(const Frame& frame, const PanelImage* panel) {
  int out_w = 0, out_h = 0;
  painter_->OutputSize(out_w, out_h);
  if (Unchanged(frame, panel, out_w, out_h)) {
    stats_.Unchanged(frame);
    return;
  }
  // The colours are worked out again only when the DAC changed.
  const bool new_colours = !shown_ || frame.dac != shown_dac_;
  if (new_colours) PaletteToArgb(frame.dac, colours_);
  const bool full = new_colours || exposed_ || frame.mode != shown_mode_ || out_w != shown_w_ ||
                    out_h != shown_h_ || shown_with_panel_ != (panel != nullptr);
  painter_->Paint(frame, colours_, shown_pixels_.data(), full, panel);
  delay_.Add(std::chrono::steady_clock::now() - frame.sampled_at);
  stats_.SetPresentDelay(delay_.Mean());
  Remember(frame, panel, out_w, out_h);
  exposed_ = false;
  stats_.Presented(frame);
}

void Window::Redraw(const Frame& frame, const PanelImage* panel) {
  int out_w = 0, out_h = 0;
  painter_->OutputSize(out_w, out_h);
  if (shown_ && !exposed_ && out_w == shown_w_ && out_h == shown_h_ &&
      shown_with_panel_ == (panel != nullptr))
    return;
  Show(frame, panel);
}

void Window::FitPanel(bool shown) {
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED)) != 0)
    return;
  int w = 0, h = 0, out_w = 0, out_h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  painter_->OutputSize(out_w, out_h);
  if (out_w <= 0) return;
  // The panel's width in the window's own units (a high-density display has more pixels).
  const int panel = kPanelWidth * PanelScaleFor(out_h) * w / out_w;
  const int new_w = shown ? w + panel : std::max(w - panel, 1);
  SDL_SetWindowSize(window_, new_w, h);
  // Wider, it stays on its display where it can: moved left as far as it would run off.
  SDL_Rect usable{};
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  if (shown && SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &usable) == 0 &&
      x + new_w > usable.x + usable.w)
    SDL_SetWindowPosition(window_, std::max(usable.x, usable.x + usable.w - new_w), y);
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
