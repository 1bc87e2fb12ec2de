#include "host/window/play_in_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "host/display/flash_probe.h"
#include "host/display/frame_exchange.h"
#include "host/display/geometry.h"
#include "host/runner/program_runner.h"
#include "host/viewer/status_line.h"
#include "host/viewer/viewer_keys.h"
#include "host/window/window.h"

namespace host {
namespace {

// Which of SDL's video drivers can show a window here. Left to itself SDL falls back to its
// off-screen driver, which opens "windows" that nobody sees; a driver named in SDL_VIDEODRIVER
// is taken as asked.
const char* VideoDrivers() {
  if (std::getenv("SDL_VIDEODRIVER") != nullptr) return nullptr;
  if (std::getenv("WAYLAND_DISPLAY") != nullptr) return "wayland,x11";
  if (std::getenv("DISPLAY") != nullptr) return "x11";
  return "";
}

// SDL's video subsystem, for the length of a scope.
struct SdlVideo {
  bool ok = false;
  std::string error;
  SdlVideo() {
    const char* drivers = VideoDrivers();
    if (drivers != nullptr && *drivers == '\0') {
      error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
      return;
    }
    if (drivers != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
    ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!ok) error = SDL_GetError();
  }
  ~SdlVideo() {
    if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

bool IsFullscreenKey(const SDL_KeyboardEvent& key) {
  return key.keysym.sym == SDLK_F11 ||
         (key.keysym.sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT) != 0);
}

// The viewer's keys; a held arrow key seeks on, one position a repeat.
std::optional<ViewerCommand> CommandFor(const SDL_KeyboardEvent& key) {
  if ((key.keysym.mod & (KMOD_ALT | KMOD_CTRL | KMOD_GUI)) != 0) return std::nullopt;
  const ViewerKey* row = WindowKey(SDL_GetKeyName(key.keysym.sym));
  if (row == nullptr || (key.repeat && !row->repeats)) return std::nullopt;
  return row->command;
}

}  // namespace

int PlayInWindow(const WindowSettings& settings, const ViewerSettings& viewer,
                 const SessionSettings& session, std::string& error) {
  // Before SDL or the program starts a thread; the runner takes Ctrl+C and SIGTERM (SDL's own
  // handlers would make them a window close, exit code 0).
  FlashProbe flashes;  // before the runner, whose machine's thread reports to it
  ProgramRunner runner(session);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SdlVideo video;
  if (!video.ok) {
    error = video.error;
    return -1;
  }
  const int width = platform::kScreenWidth * settings.scale;
  auto window = Window::Open(width, PictureHeightFor(width), settings.fullscreen, error);
  if (!window) return -1;

  // The program's end (by itself or stopped by a signal) wakes the event loop.
  const Uint32 done_event = SDL_RegisterEvents(1);
  // The window takes the newest refresh on its own clock: the machine's thread never wakes it
  // (with X, each wake-up would be a message through the display server).
  FrameExchange exchange;
  runner.display().AddOutput(&exchange);
  if (flashes.Enabled()) runner.display().AddOutput(&flashes);
  // Only while the loop still listens: a wake-up sent from another thread is a message to the
  // window through the X server, and after the loop has left there is nothing to wake.
  std::mutex wake_lock;
  bool listening = true;
  runner.Start([done_event, &wake_lock, &listening] {
    std::lock_guard lock(wake_lock);
    if (!listening) return;
    SDL_Event e{};
    e.type = done_event;
    SDL_PushEvent(&e);
  });

  // One picture per refresh of the host's display, each time the newest refresh of the
  // machine: 70 Hz content on a 60 Hz screen drops the refreshes no one could see. With vsync
  // the present itself waits for the display, and the timer stays in step behind it.
  using std::chrono::steady_clock;
  const auto display_refresh = std::chrono::microseconds(1'000'000 / window->DisplayHz());
  auto next_present = steady_clock::now();
  Frame frame;
  bool have_frame = false;
  StatusLine status(viewer.length);
  bool running = true;
  while (running) {
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(next_present - steady_clock::now());
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(std::max<int64_t>(wait.count(), 0))) != 0) {
      do {
        if (e.type == SDL_QUIT) {
          runner.RequestStop();  // the program stops at its next hardware access
          running = false;
        } else if (e.type == done_event) {
          running = false;
        } else if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                                 e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
          window->Exposed();
        } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
                   e.button.clicks == 2) {
          window->ToggleFullscreen();
        } else if (e.type == SDL_KEYDOWN && IsFullscreenKey(e.key) && !e.key.repeat) {
          window->ToggleFullscreen();
        } else if (e.type == SDL_KEYDOWN) {
          const std::optional<ViewerCommand> command = CommandFor(e.key);
          if (!command) continue;
          const auto now = steady_clock::now();
          if (*command == ViewerCommand::kFullScreen) {
            window->ToggleFullscreen();
          } else if (*command == ViewerCommand::kScreenshot) {
            // The refresh on screen, or a newer one already handed over.
            if (exchange.TakeNewest(frame)) {
              have_frame = true;
              window->Show(frame);
            }
            if (have_frame && viewer.screenshot) status.KeyPressed(viewer.screenshot(frame), now);
          } else {
            runner.Command(*command);
            status.KeyPressed(CommandNote(*command, runner), now);
          }
          // Ending as closing the window does: at once, exit code 0.
          if (command == ViewerCommand::kQuit) running = false;
        }
      } while (SDL_PollEvent(&e));
    }
    const auto now = steady_clock::now();
    if (!running || now < next_present) continue;
    if (exchange.TakeNewest(frame)) {
      have_frame = true;
      window->Show(frame);
    } else if (have_frame) {
      // Nothing new (paused, say): a resize or a switch to full screen is drawn at once.
      window->Redraw(frame);
    }
    if (status.Update(runner.Status(), now))
      window->SetTitle(status.text().empty() ? "vilkuset" : "vilkuset - " + status.text());
    // After a stall (a busy host, a window being dragged) from now on, not in a burst.
    next_present += display_refresh;
    if (next_present <= now) next_present = now + display_refresh;
  }
  {
    std::lock_guard lock(wake_lock);
    listening = false;
  }
  runner.Stop();
  return runner.ExitCode();
}

}  // namespace host
