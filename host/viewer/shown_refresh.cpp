#include "host/viewer/shown_refresh.h"

namespace host {

void ShownRefresh::Presented(const Frame& frame) {
  std::lock_guard lock(mutex_);
  last_ =
      WhereShown{frame.number, frame.time, frame.tags.position, frame.tags.row, frame.tags.scene};
}

std::optional<WhereShown> ShownRefresh::Last() const {
  std::lock_guard lock(mutex_);
  return last_;
}

}  // namespace host
