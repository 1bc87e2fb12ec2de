#pragma once
// The canvas's side of the machine: keeps the newest refresh the VGA scanned out, and turns it
// into the canvas's RGBA pixels when the page draws (once per display frame, the newest refresh
// each time: 70 Hz content on a 60 Hz screen, as the native window does).
#include <array>
#include <cstdint>

#include "host/display/refresh.h"
#include "host/viewer/shown_refresh.h"
#include "platform/vga.h"

namespace host::web {

inline constexpr int kPixels = platform::kScreenWidth * platform::kScreenHeight;

class PageDisplay final : public host::RefreshSink {
 public:
  void OnRefresh(const host::Refresh& refresh) override;

  // The newest refresh as 320 x 200 RGBA pixels (6-bit DAC values widened so that 63 is 255;
  // black in text mode), or nullptr when no refresh came since the last call.
  const uint8_t* TakeNewest();
  // The newest refresh as the machine had it: its palette indices and DAC.
  const std::array<uint8_t, kPixels>& Indices() const { return pixels_; }
  const platform::Palette& Dac() const { return dac_; }
  // Of the newest refresh: its number (-1 before the first) and tags.
  int64_t Number() const { return number_; }
  // Where it stands: its number, moment and tags.
  host::WhereShown Where() const {
    return {number_, time_, tags_.position, tags_.row, tags_.scene};
  }
  const host::RefreshTags& Tags() const { return tags_; }
  // Refreshes the machine skipped because it was held up (a real-time run that fell behind).
  int64_t Skipped() const { return skipped_; }
  // A seek has landed: the next refresh goes on from wherever it stands, none skipped.
  void SeekLanded() {
    number_ = -1;
    ++landings_;
  }
  // Seeks landed so far; the next refresh after a landing is the first at its target.
  int64_t Landings() const { return landings_; }
  // The frame of the sound output heard as the newest refresh was scanned out (-1 without
  // sound): the benchmark's measure of sight against sound.
  double HeardAtScanOut() const { return heard_; }

 private:
  std::array<uint8_t, kPixels> pixels_{};
  platform::Palette dac_{};
  bool text_mode_ = true;
  bool fresh_ = false;
  int64_t number_ = -1;
  platform::Ticks time_ = 0;
  int64_t skipped_ = 0;
  int64_t landings_ = 0;
  double heard_ = -1;
  host::RefreshTags tags_;
  std::array<uint32_t, kPixels> rgba_{};
};

}  // namespace host::web
