#pragma once
// A refresh as the host's outputs see it: what the PC scanned out, with where the presentation
// stood at that moment. The PC knows nothing of songs or scenes; the host attaches them.
#include <cstdint>

#include "platform/frame_sink.h"

namespace host {

struct RefreshTags {
  uint16_t position = 0;  // the song pair audible then
  uint16_t row = 0;
  const char* scene = "";  // the step of the program that was running; a static string
  int loops = 0;           // how many times the song had started over by then
};

struct Refresh : platform::Refresh {
  RefreshTags tags;
};

// An output: a window, a terminal, a recorder, a test. Called on the machine's thread for every
// refresh in order; the data is valid only during the call.
class RefreshSink {
 public:
  virtual ~RefreshSink() = default;
  virtual void OnRefresh(const Refresh& refresh) = 0;
};

}  // namespace host
