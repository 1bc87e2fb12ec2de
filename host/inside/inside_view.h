#pragma once
// The inside view: beside the picture, the song as a tracker shows it at the refresh shown, the
// palette as shown with the entries that changed since the refresh shown before marked, and
// the scene running with what it does and where its code is. One panel, drawn the same for the
// window, the recording and the page; the terminal takes the tracker rows as text.
#include <bitset>
#include <memory>

#include "host/display/refresh.h"
#include "host/inside/panel_image.h"
#include "host/inside/song_inside.h"
#include "host/inside/tracker_rows.h"
#include "platform/default_palette.h"

namespace host {

// The panel's own size; outputs draw it larger by whole blocks.
inline constexpr int kPanelWidth = 320;
inline constexpr int kPanelHeight = 360;

// The entries that differ between two palettes.
std::bitset<256> ChangedEntries(const platform::Palette& before, const platform::Palette& now);

// The largest whole-block scale at which the panel fits `height`, at least 1.
constexpr int PanelScaleFor(int height) {
  return height >= 2 * kPanelHeight ? height / kPanelHeight : 1;
}

class InsideView {
 public:
  explicit InsideView(std::shared_ptr<const SongInside> song);

  // The panel for a refresh shown: its tags, and its DAC as shown (after the gentle stage, when
  // that is on). The first refresh marks nothing. Drawn again (a new revision) only when what
  // it shows has changed.
  const PanelImage& Draw(const RefreshTags& tags, const platform::Palette& dac);
  // What the last Draw showed.
  const TrackerRows& Rows() const { return rows_; }
  const std::bitset<256>& Changed() const { return changed_; }
  // The next Draw marks nothing (after a seek, say: no refresh shown before it).
  void Forget() { have_last_ = false; }

 private:
  void DrawTracker(const music::ChannelLevels& levels);
  void DrawPalette(const platform::Palette& dac);
  void DrawScene(const char* scene);

  std::shared_ptr<const SongInside> song_;
  PanelImage panel_{kPanelWidth, kPanelHeight};
  TrackerRows rows_;
  std::bitset<256> changed_;
  platform::Palette last_dac_{};
  bool have_last_ = false;
  // What the panel shows now.
  bool drawn_ = false;
  uint16_t drawn_position_ = 0, drawn_row_ = 0;
  const char* drawn_scene_ = nullptr;
  bool drawn_marks_ = false;
};

}  // namespace host
