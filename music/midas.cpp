// The kit behind the music interface. (Provisional: scripted songs only.)
#include "music/midas.h"

#include <string>

#include "music/kit_options.h"
#include "platform/pc.h"

struct ModulePlayer {
  PlayerInformation info{0, 0};
};
struct Module {};

ModulePlayer ModPlayer;
ModulePlayer* PlayerPtrCopy = nullptr;
PlayerInformation* PlayerInfo = nullptr;

namespace music {
namespace {

using platform::CurrentMachine;
using platform::Ticks;

struct KitState {
  KitOptions options;
  Module module;
  bool playing = false;
  Ticks start = 0;
  uint64_t last_poll_serial = 0;
  SongPair last_pair;
} g_kit;

[[noreturn]] void Fail(const std::string& text) {
  CloseMusic();
  pc::SetVideoModeBios(platform::kMode03h);
  pc::WriteLine("MIDAS Error: " + text);
  pc::Halt(1);
}

}  // namespace

void ConfigureKit(const KitOptions& options) {
  g_kit.options = options;
}

SongPair PairAt(Ticks t) {
  if (!g_kit.playing || !g_kit.options.script) return {};
  return g_kit.options.script->PairAt(t - g_kit.start);
}

}  // namespace music

using music::g_kit;

void SetMusicDefaults() {}
void InitMusic() {}

Module* LoadModule(const char* /*fileName*/, ModulePlayer* /*player*/, void* /*callback*/) {
  if (!g_kit.options.script) music::Fail("File does not exist");
  return &g_kit.module;
}

void PlayModule(Module* /*module*/, int /*extraChannels*/) {
  platform::CurrentMachine().Access();
  g_kit.playing = true;
  g_kit.start = platform::CurrentMachine().Now();
}

void PollMusic() {
  auto& machine = platform::CurrentMachine();
  machine.Access();
  music::SongPair pair = music::PairAt(machine.Now());
  // A poll right after a poll that saw the same pair waits for the song to move on.
  if (g_kit.last_poll_serial + 1 == machine.AccessSerial() && pair == g_kit.last_pair &&
      g_kit.playing) {
    machine.WaitUntil(g_kit.start +
                      g_kit.options.script->NextChangeAfter(machine.Now() - g_kit.start));
    pair = music::PairAt(machine.Now());
  }
  g_kit.last_poll_serial = machine.AccessSerial();
  g_kit.last_pair = pair;
  ModPlayer.info = {pair.position, pair.row};
  PlayerPtrCopy = &ModPlayer;
  PlayerInfo = &ModPlayer.info;
}

void StopModule(Module* /*module*/) {
  g_kit.playing = false;
}
void FreeModule(Module* /*module*/) {}
void CloseMusic() {
  g_kit.playing = false;
}
