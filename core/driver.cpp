#include "core/driver.h"

#include <cstring>
#include <iterator>

#include "core/globals.h"
#include "core/screen.h"
#include "core/tables.h"
#include "music/midas.h"
#include "scenes/scenes.h"

namespace {

// Where the program asks the heap for the back buffer, as a run-time error reports it.
constexpr platform::CodePlace kBackBufferRequest{0x0000, 0x0046};

// The sequence, one row a step: its name (the timeline's), the procedure, the song position it
// returns at (0: it returns by its own count of retraces), and the bytes one of its frames
// writes to video memory (0: no frame loop), which is what an unpaced frame costs.
//
// Counting the bytes that changed from one frame to the next would not do: the flag builds its
// frame in the back buffer and copies the whole screen, most of it the same text as before.
// The plasmas put dots on every other column of every other row (159 x 100, the warped one
// 159 x 98).
struct Step {
  const char* name;
  void (*run)();
  uint16_t until;
  size_t frame_writes;
};

constexpr Step kSequence[] = {
    {"CreditsScene", CreditsScene, kCreditsEndPosition, 0},
    {"FlashBackground", FlashBackground, kCreditsEndPosition, 0},
    {"PlasmaScene1", PlasmaScene1, kPlasma1EndPosition, 159 * 100},
    {"InterludeScene", InterludeScene, kInterludeEndPosition, 0},
    {"FlagScene", FlagScene, kFlagEndPosition, kScreenBytes},
    {"FadeToWhite", FadeToWhite, 0, 0},
    {"PlasmaScene2", PlasmaScene2, kPlasma2EndPosition, 159 * 98},
    {"PlasmaScene3", PlasmaScene3, kPlasma3EndPosition, 159 * 100},
    {"PatternScene", PatternScene, kLastPosition, kScreenBytes},
};

const char* g_running_step = "";
const Step* g_running = nullptr;  // the step of the sequence running, if one is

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
    g_running = &step;
    step.run();
  }
  g_running = nullptr;
  g_running_step = "Shutdown";
  Shutdown();
  g_running_step = "";
  return 0;
}

const char* RunningStepName() {
  return g_running_step;
}

size_t FrameWritesOf(const char* name) {
  for (const Step& step : kSequence) {
    if (std::strcmp(step.name, name) == 0) return step.frame_writes;
  }
  return 0;
}

size_t RunningFrameWrites() {
  return g_running != nullptr ? g_running->frame_writes : 0;
}

const char* StepAtPosition(int position) {
  int ended_at = 0;  // where the step before ended
  for (const Step& step : kSequence) {
    if (step.until == 0) {
      // A step that counts refreshes instead runs at the start of the position where the one
      // before it ended.
      if (position == ended_at) return step.name;
      continue;
    }
    // One that ends where the one before ended lasts no position (a flash of two refreshes).
    if (step.until == ended_at) continue;
    if (position < step.until) return step.name;
    ended_at = step.until;
  }
  return kSequence[std::size(kSequence) - 1].name;  // the last runs on to the end
}

int PositionInPresentation(int position) {
  if (position < 0) return 0;
  if (position > kLastPosition) return kLastPosition;
  return position;
}
