#pragma once
// The viewer's keys (host/viewer/viewer_keys.h) as a terminal sends them: bytes, and escape
// sequences that may come cut in two reads. The terminal's replies to its queries, which may
// come late, are never taken for keys.
#include <string>
#include <string_view>
#include <vector>

#include "host/viewer/viewer_status.h"

namespace host {

class TerminalKeys {
 public:
  // The commands in what was read. An escape sequence cut off at the end of `bytes` waits for
  // the next read; an Esc alone in a read is the Esc key (a sequence comes in one piece).
  std::vector<ViewerCommand> Decode(std::string_view bytes);

 private:
  std::string pending_;
};

}  // namespace host
