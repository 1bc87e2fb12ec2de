#pragma once
// What the PC scans out on its way to the outputs: each refresh is tagged, passed through the
// display stages in order, and handed to every output.
#include <functional>
#include <vector>

#include "host/display/refresh.h"
#include "platform/clock.h"
#include "platform/frame_sink.h"

namespace host {

// A filter over each refresh, between the scan-out and the outputs (a stage that tames
// flashes, say). It returns the refresh to pass on: `in` itself, or one whose pixels and DAC it
// owns, valid until its next call.
class DisplayStage {
 public:
  virtual ~DisplayStage() = default;
  virtual const Refresh& Apply(const Refresh& in) = 0;
};

class DisplayChain final : public platform::FrameSink {
 public:
  // Where the presentation stands at a machine time; called once per refresh.
  using TagSource = std::function<RefreshTags(platform::Ticks)>;

  explicit DisplayChain(TagSource tags = {}) : tags_(std::move(tags)) {}

  // Stages run in the order added; outputs are called in the order added, each once.
  // Change them only while the machine is not running.
  void AddStage(DisplayStage* stage);
  void AddOutput(RefreshSink* output);
  void RemoveOutput(RefreshSink* output);

  void OnRefresh(const platform::Refresh& scanned) override;

 private:
  TagSource tags_;
  std::vector<DisplayStage*> stages_;
  std::vector<RefreshSink*> outputs_;
};

}  // namespace host
