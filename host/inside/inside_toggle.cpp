#include "host/inside/inside_toggle.h"

namespace host {

void InsideToggle::Toggle() {
  on_ = !on_;
  if (on_ && !view_) view_.emplace(ReadSongInside(kit_));
  // Switched on again, nothing shown before it to compare the palette with.
  if (on_) view_->Forget();
  drawn_ = false;
}

const PanelImage* InsideToggle::Draw(const RefreshTags& tags, const platform::Palette& dac) {
  if (!on_) return nullptr;
  last_ = &view_->Draw(tags, dac);
  drawn_ = true;
  return last_;
}

}  // namespace host
