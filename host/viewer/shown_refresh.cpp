#include "host/viewer/shown_refresh.h"

namespace host {

void ShownRefresh::Presented(const Frame& frame) {
  Presented(
      WhereShown{frame.number, frame.time, frame.tags.position, frame.tags.row, frame.tags.scene});
}

void ShownRefresh::Presented(const WhereShown& where) {
  std::lock_guard lock(mutex_);
  last_ = where;
}

std::optional<WhereShown> ShownRefresh::Last() const {
  std::lock_guard lock(mutex_);
  return last_;
}

}  // namespace host
