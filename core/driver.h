#pragma once
// The program: start-up, Setup, the scene sequence and Shutdown.
#include <cstddef>

void Setup();
void Shutdown();

// Runs the whole presentation and gives the program's exit code.
int DemoProgram();

// The procedure name of the step that is running ("Setup", "CreditsScene", ... "Shutdown"),
// or "" outside the program.
const char* RunningStepName();

// What the named step does and how, in a line, and the file its code is in; nullptr for a
// name that is not a step's.
struct StepAbout {
  const char* what;
  const char* file;
};
const StepAbout* AboutStep(const char* name);

// The bytes one frame of the named step writes to video memory; 0 for steps without frames.
size_t FrameWritesOf(const char* name);
// The same for the step running now: what an unpaced frame costs, at the video bus rate.
size_t RunningFrameWrites();

// A song position the viewer may go to: `position` held within 0..kLastPosition.
int PositionInPresentation(int position);
