#include "host/play_in_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/frame_exchange.h"
#include "host/run_program.h"
#include "host/stop_signals.h"
#include "host/window.h"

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

}  // namespace

int PlayInWindow(const Options& options, const platform::MachineConfig& config,
                 std::string& error) {
  // Before SDL or the program starts a thread; Ctrl+C and SIGTERM come as events (SDL's own
  // handlers would make them a window close, exit code 0).
  StopSignals signals;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SdlVideo video;
  if (!video.ok) {
    error = video.error;
    return -1;
  }
  auto window = Window::Open(320 * options.scale, 240 * options.scale, options.fullscreen, error);
  if (!window) return -1;

  const Uint32 frame_event = SDL_RegisterEvents(3);
  const Uint32 done_event = frame_event + 1;
  const Uint32 signal_event = frame_event + 2;
  auto push = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  };
  FrameExchange exchange([&] { push(frame_event); });
  platform::Machine machine(config);
  machine.AddSink(&exchange);
  TagRefreshes(machine);

  if (signals.ok()) signals.Watch([push, signal_event](int) { push(signal_event); });

  ProgramResult result;
  std::thread program([&] {
    result = RunProgram(machine);
    push(done_event);
  });

  // At most one picture per refresh of the host's display, each time the newest refresh of the
  // machine: 70 Hz content on a 60 Hz screen drops the refreshes no one could see. (With vsync
  // the present itself waits for the display; without it, this keeps from presenting faster.)
  using std::chrono::steady_clock;
  const auto display_refresh = std::chrono::microseconds(1'000'000 / window->DisplayHz());
  auto next_present = steady_clock::now();
  Frame frame;
  bool running = true;
  bool frame_waiting = false;
  while (running) {
    SDL_Event e;
    bool got = false;
    if (frame_waiting) {
      const auto wait =
          std::chrono::ceil<std::chrono::milliseconds>(next_present - steady_clock::now());
      got = SDL_WaitEventTimeout(&e, static_cast<int>(std::max<int64_t>(wait.count(), 0))) != 0;
    } else {
      got = SDL_WaitEvent(&e) != 0;
    }
    if (got) {
      do {
        if (e.type == SDL_QUIT || e.type == signal_event) {
          machine.PowerOff();  // the program stops at its next hardware access
          running = false;
        } else if (e.type == done_event) {
          running = false;
        } else if (e.type == frame_event) {
          frame_waiting = true;
        } else if (e.type == SDL_KEYDOWN && IsFullscreenKey(e.key) && !e.key.repeat) {
          window->ToggleFullscreen();
        }
      } while (SDL_PollEvent(&e));
    }
    if (running && frame_waiting && steady_clock::now() >= next_present) {
      frame_waiting = false;
      if (exchange.TakeNewest(frame)) window->Show(frame);
      // A millisecond early, so that the wait's rounding never costs a display refresh.
      next_present = steady_clock::now() + display_refresh - std::chrono::milliseconds(1);
    }
  }
  program.join();
  signals.Unwatch();
  if (result.switched_off && signals.First() != 0) return ExitCodeOfSignal(signals.First());
  return result.switched_off ? 0 : result.exit_code;
}

}  // namespace host
