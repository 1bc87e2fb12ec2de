#pragma once
// An output that keeps the song pair of the newest refresh shown: where the viewer stands, and
// where a seek by a position counts from. Read from any thread.
#include <atomic>
#include <cstdint>

#include "host/display/refresh.h"

namespace host {

struct ShownPair final : RefreshSink {
  void OnRefresh(const Refresh& refresh) override {
    position = refresh.tags.position;
    row = refresh.tags.row;
  }
  std::atomic<uint16_t> position{0}, row{0};
};

}  // namespace host
