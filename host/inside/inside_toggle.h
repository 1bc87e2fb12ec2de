#pragma once
// The inside view as an output switches it on and off with its key: the song read the first time
// it is switched on, the panel drawn for each new refresh shown while it is on.
#include <memory>
#include <optional>

#include "host/inside/inside_view.h"
#include "music/kit_options.h"

namespace host {

class InsideToggle {
 public:
  explicit InsideToggle(music::KitOptions kit) : kit_(std::move(kit)) {}

  void Toggle();
  bool On() const { return on_; }
  // The panel for a refresh newly shown (its tags, its DAC as shown); nullptr while off.
  const PanelImage* Draw(const RefreshTags& tags, const platform::Palette& dac);
  // The panel drawn last; nullptr while off or before the first Draw.
  const PanelImage* Last() const { return on_ && drawn_ ? last_ : nullptr; }
  // The view, once switched on; nullptr before.
  const InsideView* View() const { return view_ ? &*view_ : nullptr; }

 private:
  music::KitOptions kit_;
  std::optional<InsideView> view_;
  bool on_ = false;
  bool drawn_ = false;
  const PanelImage* last_ = nullptr;
};

}  // namespace host
