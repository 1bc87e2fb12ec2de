#include "music/kit_error.h"

#include "music/kit.h"
#include "platform/pc.h"

namespace music {

void EndWithError(const std::string& text) {
  TheKit().Abandon();
  pc::SetVideoModeBios(platform::kMode03h);
  pc::WriteLine("MIDAS Error: " + text);
  pc::Halt(1);
}

void EndWithCloseFailure(const std::string& text) {
  pc::WriteLine("FATAL MIDAS uninitialization failure: " + text);
  pc::Halt(1);
}

}  // namespace music
