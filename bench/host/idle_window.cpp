// The floor under the window's cost: an SDL window of the same size that draws nothing and only
// wakes at the display's refresh to take its events, as the window's loop does. Runs until it is
// closed or gets SIGINT; bench/run reads its CPU time.
#include <SDL.h>

#include <algorithm>
#include <chrono>

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("idle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        960, 720, 0);
  if (window == nullptr) return 1;
  using Clock = std::chrono::steady_clock;
  const auto refresh = std::chrono::microseconds(1'000'000 / 60);
  auto next = Clock::now();
  for (;;) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(std::max<int64_t>(wait.count(), 0))) != 0) {
      do {
        if (e.type == SDL_QUIT) {
          SDL_DestroyWindow(window);
          SDL_Quit();
          return 0;
        }
      } while (SDL_PollEvent(&e));
    }
    const auto now = Clock::now();
    if (now < next) continue;
    next += refresh;
    if (next <= now) next = now + refresh;
  }
}
