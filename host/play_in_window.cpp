#include "host/play_in_window.h"

#include <SDL.h>

#include <thread>

#include "host/frame_exchange.h"
#include "host/run_program.h"
#include "host/window.h"

namespace host {
namespace {

// SDL's library-wide state, for the length of a scope.
struct SdlVideo {
  bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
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
  SdlVideo video;
  if (!video.ok) {
    error = SDL_GetError();
    return -1;
  }
  auto window = Window::Open(320 * options.scale, 240 * options.scale, options.fullscreen, error);
  if (!window) return -1;

  const Uint32 frame_event = SDL_RegisterEvents(2);
  const Uint32 done_event = frame_event + 1;
  auto push = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  };
  FrameExchange exchange([&] { push(frame_event); });
  platform::Machine machine(config);
  machine.AddSink(&exchange);
  TagRefreshes(machine);

  ProgramResult result;
  std::thread program([&] {
    result = RunProgram(machine);
    push(done_event);
  });

  Frame frame;
  bool running = true;
  while (running) {
    SDL_Event e;
    if (!SDL_WaitEvent(&e)) continue;
    do {
      if (e.type == SDL_QUIT) {
        machine.PowerOff();  // the program stops at its next hardware access
        running = false;
      } else if (e.type == done_event) {
        running = false;
      } else if (e.type == SDL_KEYDOWN && IsFullscreenKey(e.key) && !e.key.repeat) {
        window->ToggleFullscreen();
      }
    } while (SDL_PollEvent(&e));
    if (running && exchange.TakeNewest(frame)) window->Show(frame);
  }
  program.join();
  return result.switched_off ? 0 : result.exit_code;
}

}  // namespace host
