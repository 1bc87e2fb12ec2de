#pragma once
// Where the show is: the refresh the viewer's display presented last, with its number, its
// moment and its song pair and scene, as the display side reports it. The status line, the
// screenshot and the keys that count from "here" read it, so that what they say is the picture's
// and never the sound's or the machine's, which run ahead of the screen. Read from any thread.
#include <cstdint>
#include <mutex>
#include <optional>

#include "host/display/frame_exchange.h"

namespace host {

struct WhereShown {
  int64_t refresh = -1;
  platform::Ticks time = 0;
  uint16_t position = 0;
  uint16_t row = 0;
  const char* scene = "";
  bool operator==(const WhereShown&) const = default;
};

class ShownRefresh {
 public:
  // The display presented `frame`.
  void Presented(const Frame& frame);
  void Presented(const WhereShown& where);
  // The last one presented; unset before the first.
  std::optional<WhereShown> Last() const;

 private:
  mutable std::mutex mutex_;
  std::optional<WhereShown> last_;
};

}  // namespace host
