#pragma once
// The line an output shows about where the viewer stands ("paused - position 12 row 0"): in a
// window's title, on a terminal's bottom line, under the page's picture; never over the picture.
// Given the presentation's length it also says the scene and the time ("paused - position 12
// row 0 - PlasmaScene2 - 1:32 / 3:27"). While paused, and for a moment after a seek or a key
// (with what the key did: "muted", "volume 70%", the screenshot's name).
#include <chrono>
#include <optional>
#include <string>

#include "host/viewer/viewer_status.h"

namespace host {

// How long the presentation runs: to its end, or, with a song that starts over before the end,
// for ever (`pass` is then its first pass, which a recording holds).
struct ShowLength {
  platform::Ticks pass = 0;
  bool loops = false;
};

class StatusLine {
 public:
  using Clock = std::chrono::steady_clock;
  // How long where a seek landed, or what a key did, stays said.
  static constexpr auto kAfterSeek = std::chrono::seconds(2);

  // `length`: how long the presentation runs, if known; unset leaves out the time and scene. A
  // song that loops has no total: the time runs on past its pass ("0:32 / looping").
  explicit StatusLine(std::optional<ShowLength> length = std::nullopt) : length_(length) {}

  // Takes the runner's status at `now`; true when the text to show has changed.
  bool Update(const ViewerStatus& status, Clock::time_point now);
  // A key was pressed at `now`; `what` says what it did ("" for nothing more than where).
  void KeyPressed(std::string what, Clock::time_point now);
  // "" while the presentation simply plays.
  const std::string& text() const { return text_; }

 private:
  std::optional<ShowLength> length_;
  uint32_t arrivals_ = 0;
  Clock::time_point arrived_at_{};
  std::string note_;
  Clock::time_point noted_at_{};
  bool noted_ = false;
  std::string text_;
};

// m:ss of a machine time, whole seconds down ("3:27"; "1:02:03" from an hour on): every
// time the program says, in every output.
std::string MinutesSeconds(platform::Ticks t);

}  // namespace host
