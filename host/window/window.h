#pragma once
// The SDL2 window: the 320 x 200 frame at 4:3 (pixels 1.2 times as tall as wide, as on a VGA
// monitor), letterboxed, sharp: an integer nearest-neighbour prescale, then bilinear to the size.
// With a GPU the renderer does both steps; on a software rasteriser (no GPU) the CPU draws the
// same picture straight into the window's surface, which costs a fraction of emulating GL. The
// window picks its painter once, when it opens.
#include <SDL.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>

#include "host/display/frame_exchange.h"
#include "host/window/present_delay.h"
#include "host/window/window_painter.h"
#include "host/window/window_stats.h"

namespace host {

class Window {
 public:
  // nullptr and `error` set when no window can be opened (no display, say).
  static std::unique_ptr<Window> Open(int width, int height, bool fullscreen, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Draws the frame, and the inside view's panel beside it when there is one, and presents
  // them at the host's refresh; a frame and panel the same as those on screen are left there.
  void Show(const Frame& frame, const PanelImage* panel = nullptr);
  // Draws the frame shown last again if the window's size has changed or it was exposed since.
  void Redraw(const Frame& frame, const PanelImage* panel = nullptr);
  // Makes room for the inside view's panel beside the picture, or takes it away: the window
  // grows or shrinks by the panel's width, so that the picture keeps its size (in full screen
  // the picture makes room instead).
  void FitPanel(bool shown);
  // The display lost what the window showed (it was covered, say): the next Show draws it all.
  void Exposed() { exposed_ = true; }
  void ToggleFullscreen();
  void SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }
  // Refreshes a second of the display the window is on; 60 when the display does not say.
  int DisplayHz() const;
  // Presents at once instead of at the display's next refresh, where the painter waits for it.
  void PresentAtOnce() { painter_->SetVsync(false); }
  // The machine's refresh, for the window's stats.
  void SetSourceRefresh(std::chrono::nanoseconds refresh) { stats_.SetSourceRefresh(refresh); }
  // From hand-over to screen, as measured so far (see PresentDelay).
  std::chrono::nanoseconds ScreenDelay() const { return delay_.Mean(); }

 private:
  Window() = default;
  bool Unchanged(const Frame& frame, const PanelImage* panel, int out_w, int out_h) const;
  void Remember(const Frame& frame, const PanelImage* panel, int out_w, int out_h);

  SDL_Window* window_ = nullptr;
  std::unique_ptr<WindowPainter> painter_;  // destroyed before the window

  // What is on screen, so that a still picture is not drawn again every refresh.
  bool shown_ = false;
  uint8_t shown_mode_ = 0;
  std::array<uint8_t, platform::kScreenBytes> shown_pixels_{};
  platform::Palette shown_dac_{};
  int shown_w_ = 0, shown_h_ = 0;
  std::chrono::steady_clock::time_point shown_at_{};
  bool exposed_ = false;
  bool shown_with_panel_ = false;
  uint64_t shown_panel_revision_ = 0;
  uint32_t colours_[256] = {};

  PresentDelay delay_{std::chrono::microseconds(16'667)};
  WindowStats stats_;
};

}  // namespace host
