#include "host/record.h"

#include <iostream>

namespace host {

int Record(const Options&, platform::MachineConfig) {
  std::cerr << "vilkuset: recording is not available in this build\n";
  return 1;
}

}  // namespace host
