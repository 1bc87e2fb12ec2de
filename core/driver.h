#pragma once
// The program: start-up, Setup, the scene sequence and Shutdown.

void Setup();
void Shutdown();

// Runs the whole presentation and gives the program's exit code.
int DemoProgram();

// The procedure name of the step that is running ("Setup", "CreditsScene", ... "Shutdown"),
// or "" outside the program.
const char* RunningStepName();
