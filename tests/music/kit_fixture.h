#pragma once
// A virtual-time machine with the kit configured for one test, and the way to run interface
// calls the way the process would: until they return or end the program.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "music/kit_options.h"
#include "music/midas.h"
#include "platform/machine.h"
#include "tests/support/mod_writer.h"

namespace musictest {

// How a piece of the program ended.
struct Ending {
  bool exited = false;
  int code = 0;
};

// Runs `body`, catching the program's end.
inline Ending RunUntilExit(const std::function<void()>& body) {
  try {
    body();
  } catch (const platform::ProgramExit& exit) {
    return {true, exit.code};
  }
  return {};
}

class KitTest : public ::testing::Test {
 protected:
  KitTest() : machine_(VirtualTime()), scope_(machine_) {
    machine_.SetConsole(&console_);
    options_.sound = music::SoundChoice::kNone;
  }
  ~KitTest() override {
    // Leave the kit closed and unconfigured for the next test, whatever this one did.
    try {
      CloseMusic();
    } catch (const platform::ProgramExit&) {
    }
    music::ConfigureKit({});
  }

  static platform::MachineConfig VirtualTime() {
    platform::MachineConfig config;
    config.virtual_time = true;
    return config;
  }

  // Setup's music steps with the song at `path` in place of the presentation's own.
  Module* StartSong(const std::string& path) {
    options_.song_path = path;
    music::ConfigureKit(options_);
    SetMusicDefaults();
    InitMusic();
    Module* module = LoadModule("vilkuset.mod", &ModPlayer, nullptr);
    PlayModule(module, 0);
    return module;
  }
  Module* StartSong(const modwriter::ModSong& song) {
    return StartSong(dir_.Write("song.mod", song.Bytes()));
  }

  static music::SongPair Poll() {
    PollMusic();
    return {PlayerInfo->Position, PlayerInfo->Row};
  }

  platform::Machine machine_;
  platform::MachineScope scope_;
  std::ostringstream console_;
  music::KitOptions options_;
  modwriter::TempDir dir_;
};

}  // namespace musictest
