#pragma once
// The sound kit's interface as the presentation calls it: set up, load and play a module, ask
// where the song is, stop and shut down. Any error of the kit is fatal and reported by the kit.
#include <cstdint>

struct ModulePlayer;  // the kit's player for one module format
struct Module;        // a loaded song

// The player's information record; the presentation reads only these two fields.
struct PlayerInformation {
  uint16_t Position;  // index into the order list, from 0
  uint16_t Row;       // pattern row, 0..63
};

// The kit's player for ProTracker MOD modules.
extern ModulePlayer ModPlayer;

// Filled by every PollMusic: the playing player, and its information record (one consistent
// pair of position and row per poll, both 0 before the first row).
extern ModulePlayer* PlayerPtrCopy;
extern PlayerInformation* PlayerInfo;

void SetMusicDefaults();  // automatic device choice, 44,100 Hz mixing
void InitMusic();         // picks the sound device
Module* LoadModule(const char* fileName, ModulePlayer* player, void* callback);
void PlayModule(Module* module, int extraChannels);  // from position 0, row 0
void PollMusic();
void StopModule(Module* module);
void FreeModule(Module* module);
void CloseMusic();
