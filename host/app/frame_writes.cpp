#include "host/app/frame_writes.h"

#include "core/driver.h"
#include "platform/vga.h"

namespace host {
namespace {

struct StepWrites {
  std::string_view step;
  size_t bytes;
};

// The plasmas put dots on every other column of every other row (159 x 100, the warped one
// 159 x 98); the flag and the products cover the whole screen each frame.
constexpr StepWrites kFrameWrites[] = {
    {"PlasmaScene1", 159 * 100},
    {"FlagScene", platform::kScreenBytes},
    {"PlasmaScene2", 159 * 98},
    {"PlasmaScene3", 159 * 100},
    {"PatternScene", platform::kScreenBytes},
};

}  // namespace

size_t FrameWritesOf(std::string_view step) {
  for (const StepWrites& entry : kFrameWrites) {
    if (entry.step == step) return entry.bytes;
  }
  return 0;
}

size_t RunningFrameWrites() {
  return FrameWritesOf(RunningStepName());
}

}  // namespace host
