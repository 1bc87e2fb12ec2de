#pragma once
// The viewer's keys as every output acts on them (the window, the terminal, the page): a command
// goes to the session, the screenshot key writes the refresh the output shows, and the status
// line says where the show is and what the key did. An output reads its keys its own way and
// shows the line its own way; what a key does is decided here only.
#include <chrono>
#include <string>

#include "host/display/frame_exchange.h"
#include "host/viewer/status_line.h"
#include "host/viewer/viewer_settings.h"
#include "host/viewer/viewer_status.h"

namespace host {

// What the viewer's commands act on (the session).
class ViewerTarget {
 public:
  virtual ~ViewerTarget() = default;
  virtual void Command(ViewerCommand command) = 0;
  // Where the show is: the refresh shown, its position, row and time, and the seek under way.
  virtual ViewerStatus Status() const = 0;
  // What the status line says a command did ("muted"; "" for nothing more than where).
  virtual std::string Note(ViewerCommand command) const = 0;
};

class ViewerControls {
 public:
  using Clock = StatusLine::Clock;

  ViewerControls(ViewerTarget& target, ViewerSettings settings)
      : target_(target), settings_(std::move(settings)), status_(settings_.length) {}

  // A key's command at `now`. The screenshot key writes `shown`, the refresh the output shows
  // (null before the first); full screen and the inside view are the output's own and do
  // nothing here.
  void Act(ViewerCommand command, const Frame* shown, Clock::time_point now);
  // A key the output acted on itself (the page's seek to a position): the line says where.
  void KeyPressed(std::string what, Clock::time_point now) {
    status_.KeyPressed(std::move(what), now);
  }
  // Where the show is: the one place every output's line and screenshot read it from.
  ViewerStatus Place() const { return target_.Status(); }
  // The status line at `now`; true when its text has changed.
  bool Update(Clock::time_point now) { return status_.Update(Place(), now); }
  // "" while the presentation simply plays.
  const std::string& text() const { return status_.text(); }

 private:
  ViewerTarget& target_;
  ViewerSettings settings_;
  StatusLine status_;
};

}  // namespace host
