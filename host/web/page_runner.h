#pragma once
// Runs the presentation for the page, as the native runner does for the other outputs, but on
// the calling thread, the page's worker: the machine's waits sleep through its event loop, and
// there are no stop signals, only the page's own stop. Its refreshes flow through the display chain
// that every output shares, tagged with the song pair and the running step.
#include "host/display/display_chain.h"
#include "platform/machine.h"

namespace host::web {

class PageRunner {
 public:
  explicit PageRunner(const platform::MachineConfig& config);
  PageRunner(const PageRunner&) = delete;
  PageRunner& operator=(const PageRunner&) = delete;

  platform::Machine& machine() { return machine_; }
  DisplayChain& display() { return display_; }

  // Runs the program to its end and gives its exit code (0 when stopped).
  int Run();
  // The program stops at its next hardware access or wait.
  void RequestStop() { machine_.PowerOff(); }
  bool Stopped() const { return switched_off_; }

 private:
  DisplayChain display_;
  platform::Machine machine_;
  bool switched_off_ = false;
};

}  // namespace host::web
