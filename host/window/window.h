#pragma once
// The SDL2 window: the 320 x 200 frame at 4:3 (pixels 1.2 times as tall as wide, as on a VGA
// monitor), letterboxed, sharp: an integer nearest-neighbour prescale, then bilinear to the size.
// With a GPU the renderer does both steps; on a software rasteriser (no GPU) the CPU draws the
// same picture straight into the window's surface, which costs a fraction of emulating GL.
#include <SDL.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/display/frame_exchange.h"
#include "host/window/sharp_scale.h"
#include "host/window/window_stats.h"

namespace host {

class Window {
 public:
  // nullptr and `error` set when no window can be opened (no display, say).
  static std::unique_ptr<Window> Open(int width, int height, bool fullscreen, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Draws the frame and presents it at the host's refresh; a frame the same as the one on
  // screen is left there.
  void Show(const Frame& frame);
  // The display lost what the window showed (it was covered, say): the next Show draws it all.
  void Exposed() { exposed_ = true; }
  void ToggleFullscreen();
  uint32_t Id() const { return SDL_GetWindowID(window_); }
  // Refreshes a second of the display the window is on; 60 when the display does not say.
  int DisplayHz() const;

 private:
  Window() = default;
  bool Unchanged(const Frame& frame, int out_w, int out_h) const;
  void Remember(const Frame& frame, int out_w, int out_h);
  void ResizePrescale(int out_w, int out_h);
  void DrawWithRenderer(int out_w, int out_h);
  // Redraws the rows of the surface that read a `changed` source row, or all of it when `full`.
  void DrawOnSurface(SDL_Surface* surface, const SourceRows& changed, bool full);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;  // none: the CPU draws on the window's surface
  SDL_Texture* frame_ = nullptr;      // 320 x 200, streaming
  SDL_Texture* prescale_ = nullptr;   // 320a x 200b, render target
  int prescale_a_ = 0, prescale_b_ = 0;
  SharpScaler scaler_;

  // What is on screen, so that a still picture is not drawn again every refresh.
  bool shown_ = false;
  uint8_t shown_mode_ = 0;
  std::array<uint8_t, platform::kScreenBytes> shown_pixels_{};
  platform::Palette shown_dac_{};
  int shown_w_ = 0, shown_h_ = 0;
  std::chrono::steady_clock::time_point shown_at_{};
  bool exposed_ = false;
  uint32_t colours_[256] = {};
  std::vector<uint32_t> argb_;  // the frame as host pixels, 320 x 200
  // The surface last drawn whole, and when: a new one (after a resize) is drawn whole, and any
  // picture at least every kRedrawStill, in case the window lost parts of its contents.
  SDL_Surface* drawn_surface_ = nullptr;
  std::chrono::steady_clock::time_point drawn_whole_at_{};
  std::vector<SDL_Rect> rects_;

  WindowStats stats_;
};

}  // namespace host
