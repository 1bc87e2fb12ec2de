#include "host/play_in_terminal.h"

namespace host {

int PlayInTerminal(const Options&, const platform::MachineConfig&, std::string& error) {
  error = "terminal output is not available in this build";
  return -1;
}

}  // namespace host
