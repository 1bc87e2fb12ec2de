// The music interface as the presentation calls it: each call goes to the kit, and any error it
// reports ends the program. What the host asks of the kit is in kit_options.cpp.
#include "music/midas.h"

#include "music/kit.h"
#include "music/kit_error.h"

ModulePlayer ModPlayer;
ModulePlayer* PlayerPtrCopy = nullptr;
PlayerInformation* PlayerInfo = nullptr;

namespace music {
namespace {

template <class Call>
auto Guarded(Call call) {
  try {
    return call();
  } catch (const KitError& error) {
    EndWithError(error.text);
  }
}

}  // namespace

}  // namespace music

using music::Guarded;
using music::TheKit;

// 44,100 Hz mixing and the automatic device choice are the kit's only settings.
void SetMusicDefaults() {}

void InitMusic() {
  // The interface's own state starts afresh with the kit: no poll yet.
  ModPlayer.info = {};
  PlayerPtrCopy = nullptr;
  PlayerInfo = nullptr;
  Guarded([] { TheKit().Init(); });
}

Module* LoadModule(const char* fileName, ModulePlayer* /*player*/, void* /*callback*/) {
  return Guarded([fileName] { return TheKit().Load(fileName); });
}

void PlayModule(Module* module, int /*extraChannels*/) {
  Guarded([module] { TheKit().Play(module); });
}

void PollMusic() {
  const music::SongPair pair = Guarded([] { return TheKit().Poll(); });
  ModPlayer.info = {pair.position, pair.row};
  PlayerPtrCopy = &ModPlayer;
  PlayerInfo = &PlayerPtrCopy->info;
}

void StopModule(Module* /*module*/) {
  Guarded([] { TheKit().Stop(); });
}

void FreeModule(Module* module) {
  Guarded([module] { TheKit().Free(module); });
}

void CloseMusic() {
  try {
    TheKit().Close();
  } catch (const music::KitError& error) {
    music::EndWithCloseFailure(error.text);
  }
}
