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

// The sequence, one row a step: its name (the timeline's), the procedure, the song position it
// returns at (0: it returns by its own count of retraces), and the bytes one of its frames
// writes to video memory (0: no frame loop), which is what an unpaced frame costs; then, for a
// viewer who wants to see how it is made, what it does and how, and the file its code is in.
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
  StepAbout about;
};

constexpr Step kSequence[] = {
    {"CreditsScene",
     CreditsScene,
     kCreditsEndPosition,
     0,
     {"The credits picture with its text colours black; on cue rows of the song the screen "
      "flashes white and one more line's colour is lit.",
      "scenes/credits_scene.cpp"}},
    {"FlashBackground",
     FlashBackground,
     kCreditsEndPosition,
     0,
     {"Colour 0 set white for two retraces, then black again: the whole background flashes.",
      "core/screen.cpp"}},
    {"PlasmaScene1",
     PlasmaScene1,
     kPlasma1EndPosition,
     159 * 100,
     {"A column wave plus a row wave plus a phase that steps with every dot and runs on from "
      "frame to frame, so the bands drift; 159 x 100 dots straight into video memory.",
      "scenes/plasma_scene1.cpp"}},
    {"InterludeScene",
     InterludeScene,
     kInterludeEndPosition,
     0,
     {"The noise picture in the plasma's colours, then the outline word, which slides down by "
      "block moves, flashes on every new row and at last melts away.",
      "scenes/interlude_scene.cpp"}},
    {"FlagScene",
     FlagScene,
     kFlagEndPosition,
     kScreenBytes,
     {"A flag of 5 x 5 blocks whose columns ride the path tables, two walking figures below; each "
      "frame built in the back buffer and copied to the screen in one move.",
      "scenes/flag_scene.cpp"}},
    {"FadeToWhite",
     FadeToWhite,
     0,
     0,
     {"The palette read back from the DAC and raised by one in every component on each of 64 "
      "retraces, until every entry is white.",
      "scenes/fade_to_white.cpp"}},
    {"PlasmaScene2",
     PlasmaScene2,
     kPlasma2EndPosition,
     159 * 98,
     {"A warped plasma: the row wave read at an index taken from the column wave, plus a column "
      "term that travels ten grid columns right with every frame.",
      "scenes/plasma_scene2.cpp"}},
    {"PlasmaScene3",
     PlasmaScene3,
     kPlasma3EndPosition,
     159 * 100,
     {"A standing wave plus the square of a dot counter that runs on from frame to frame, drawn "
      "over the last plasma without clearing it, so it shimmers.",
      "scenes/plasma_scene3.cpp"}},
    {"PatternScene",
     PatternScene,
     kLastPosition,
     kScreenBytes,
     {"A pattern of products in black and white (a pixel shows its bit 7), its melt, a strobe on "
      "the song's odd rows and the closing picture.",
      "scenes/pattern_scene.cpp"}},
};

// The steps around the sequence.
constexpr StepAbout kSetupAbout{
    "Mode 13h set, the wave and path tables built, the back buffer taken and the song loaded.",
    "core/driver.cpp"};
constexpr StepAbout kShutdownAbout{"The song stopped and freed, text mode set again.",
                                   "core/driver.cpp"};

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

const StepAbout* AboutStep(const char* name) {
  if (name == nullptr) return nullptr;
  if (std::strcmp(name, "Setup") == 0) return &kSetupAbout;
  if (std::strcmp(name, "Shutdown") == 0) return &kShutdownAbout;
  for (const Step& step : kSequence) {
    if (std::strcmp(step.name, name) == 0) return &step.about;
  }
  return nullptr;
}

size_t RunningFrameWrites() {
  return g_running != nullptr ? g_running->frame_writes : 0;
}

int PositionInPresentation(int position) {
  if (position < 0) return 0;
  if (position > kLastPosition) return kLastPosition;
  return position;
}
