#pragma once
// An output that keeps where the newest refresh shown stands: its song pair and scene, its
// number and time, and since when its song position has been shown. It is where the viewer
// stands, where a seek by a position and a step by a refresh count from. Read from any thread.
#include <atomic>
#include <cstdint>

#include "host/display/refresh.h"

namespace host {

struct ShownPair final : RefreshSink {
  void OnRefresh(const Refresh& refresh) override {
    // A new position, or one gone back to before the moment it was first shown (a seek).
    if (number.load() < 0 || refresh.tags.position != position.load() ||
        refresh.time < position_since.load())
      position_since = refresh.time;
    position = refresh.tags.position;
    row = refresh.tags.row;
    scene = refresh.tags.scene;
    time = refresh.time;
    number = refresh.number;
  }
  std::atomic<uint16_t> position{0}, row{0};
  std::atomic<const char*> scene{""};
  std::atomic<int64_t> number{-1};  // -1 before the first refresh
  std::atomic<platform::Ticks> time{0}, position_since{0};
};

}  // namespace host
