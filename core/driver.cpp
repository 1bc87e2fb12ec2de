#include "core/driver.h"

#include <cstring>

#include "core/globals.h"
#include "core/screen.h"
#include "core/tables.h"
#include "music/midas.h"
#include "scenes/scenes.h"

namespace {

// Where the program asks the heap for the back buffer, as a run-time error reports it.
constexpr platform::CodePlace kBackBufferRequest{0x0000, 0x0046};

struct Step {
  const char* name;
  void (*run)();
};

constexpr Step kSequence[] = {
    {"CreditsScene", CreditsScene}, {"FlashBackground", FlashBackground},
    {"PlasmaScene1", PlasmaScene1}, {"InterludeScene", InterludeScene},
    {"FlagScene", FlagScene},       {"FadeToWhite", FadeToWhite},
    {"PlasmaScene2", PlasmaScene2}, {"PlasmaScene3", PlasmaScene3},
    {"PatternScene", PatternScene},
};

const char* g_running_step = "";

}  // namespace

void Setup() {
  SetVideoMode(kGraphicsMode);
  BuildWaves(17, 20, 14, 38);
  BackBuffer = pc::GetMem(kBackBufferBytes, kBackBufferRequest);
  ClearScreen();
  std::memset(BackBuffer, 0, kBackBufferBytes);
  BuildPaths();
  SetMusicDefaults();
  InitMusic();
  SongModule = LoadModule(ModuleFileName, &ModPlayer, nullptr);
  PlayModule(SongModule, 0);
}

void Shutdown() {
  StopModule(SongModule);
  FreeModule(SongModule);
  CloseMusic();
  SetVideoMode(kTextMode);
}

int DemoProgram() {
  ClearGlobals();
  g_running_step = "Setup";
  Setup();
  for (const Step& step : kSequence) {
    g_running_step = step.name;
    step.run();
  }
  g_running_step = "Shutdown";
  Shutdown();
  g_running_step = "";
  return 0;
}

const char* RunningStepName() {
  return g_running_step;
}
