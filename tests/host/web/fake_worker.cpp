#include "tests/host/web/fake_worker.h"

#include <emscripten.h>

namespace {

double g_now_ms = 0;
long g_looks = 0;
int g_sound_asked = 0;
std::function<void()> g_turn;

void Turn() {
  if (g_turn) g_turn();
}

}  // namespace

namespace fake_worker {

void SetTurn(std::function<void()> turn) {
  g_turn = std::move(turn);
  g_now_ms = 0;
  g_looks = 0;
  g_sound_asked = 0;
}

int SoundOutputsAsked() {
  return g_sound_asked;
}

}  // namespace fake_worker

extern "C" {

double emscripten_get_now() {
  g_now_ms += 0.001;
  if (++g_looks % 512 == 0) Turn();
  return g_now_ms;
}

void emscripten_sleep(unsigned ms) {
  g_now_ms += ms;
  Turn();
}

int vilkuset_sound_ready(int) {
  ++g_sound_asked;
  return 0;
}
void vilkuset_sound_start() {}
double vilkuset_sound_playing_frame() {
  return 0;
}
void vilkuset_sound_close() {}
int vilkuset_sound_lost() {
  return 0;
}

}  // extern "C"
