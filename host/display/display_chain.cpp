#include "host/display/display_chain.h"

#include <algorithm>

namespace host {

void DisplayChain::AddStage(DisplayStage* stage) {
  stages_.push_back(stage);
}

void DisplayChain::AddOutput(RefreshSink* output) {
  if (std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end())
    outputs_.push_back(output);
}

void DisplayChain::RemoveOutput(RefreshSink* output) {
  outputs_.erase(std::remove(outputs_.begin(), outputs_.end(), output), outputs_.end());
}

void DisplayChain::OnRefresh(const platform::Refresh& scanned) {
  Refresh tagged{scanned, {}};
  if (tags_) tagged.tags = tags_(scanned.time);
  const Refresh* refresh = &tagged;
  for (DisplayStage* stage : stages_) refresh = &stage->Apply(*refresh);
  for (RefreshSink* output : outputs_) output->OnRefresh(*refresh);
}

}  // namespace host
