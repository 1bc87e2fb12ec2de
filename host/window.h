#pragma once
// The SDL2 window: the 320 x 200 frame at 4:3 (pixels 1.2 times as tall as wide, as on a VGA
// monitor), letterboxed, sharp: an integer nearest-neighbour prescale, then bilinear to the size.
#include <SDL.h>

#include <memory>
#include <string>

#include "host/frame_exchange.h"

namespace host {

class Window {
 public:
  // nullptr and `error` set when no window can be opened (no display, say).
  static std::unique_ptr<Window> Open(int width, int height, bool fullscreen, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Draws the frame and presents it at the host's refresh.
  void Show(const Frame& frame);
  void ToggleFullscreen();
  uint32_t Id() const { return SDL_GetWindowID(window_); }

 private:
  Window() = default;
  void ResizePrescale(int out_w, int out_h);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;     // 320 x 200, streaming
  SDL_Texture* prescale_ = nullptr;  // 320a x 200b, render target
  int prescale_a_ = 0, prescale_b_ = 0;
};

}  // namespace host
