// The kit as the host sets it up and asks it things; the presentation's own calls are in
// midas.cpp.
#include "music/kit_options.h"

#include "music/kit.h"

namespace music {

void ConfigureKit(const KitOptions& options) {
  TheKit().Configure(options);
}

void AbandonKit() noexcept {
  TheKit().Abandon();
}

void HoldSong(bool held) {
  TheKit().Hold(held);
}

void SetLoudness(int percent) {
  TheKit().SetLoudness(percent);
}

void SetScreenDelay(std::chrono::nanoseconds delay) {
  TheKit().SetScreenDelay(delay);
}

SongPair PairAt(platform::Ticks t) {
  return TheKit().PairForHost(t);
}

}  // namespace music
