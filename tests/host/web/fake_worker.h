#pragma once
// The page's worker as a native test plays it: a clock that moves only as the program sleeps
// (and a microsecond a look, so that unpaced frames get on), and an event loop that has a turn
// at each sleep and now and then while the program works, as the worker's script has.
#include <functional>

namespace fake_worker {

// What the worker's script does at each turn of its event loop (take the newest refresh, ask
// to stop); replaces the one before, and the time starts at 0 again.
void SetTurn(std::function<void()> turn);
// How many times the program asked for the page's sound output since SetTurn; the fake page
// never has one ready, so the kit goes on silent.
int SoundOutputsAsked();

}  // namespace fake_worker
