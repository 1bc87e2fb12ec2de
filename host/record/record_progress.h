#pragma once
// The progress line on standard error while recording: how far, how many refreshes written,
// how fast against real time, and how long it will still take. Shown only on a terminal.
#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>

#include "host/display/refresh.h"

namespace host {

class RecordProgress final : public RefreshSink {
 public:
  // `length`: the run's expected length in machine time, if known; `written` tells the count.
  RecordProgress(std::ostream& out, std::optional<platform::Ticks> length,
                 std::function<int64_t()> written);
  void OnRefresh(const Refresh& refresh) override;
  // The last line, then a line break; `whole`: the run went to its end, which the line then
  // shows as 100%.
  void Finish(bool whole);

 private:
  void Show(platform::Ticks now);

  std::ostream& out_;
  std::optional<platform::Ticks> length_;
  std::function<int64_t()> written_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_shown_;
  platform::Ticks now_ = 0;
  bool shown_ = false;
};

}  // namespace host
