#include "host/viewer/viewer_controls.h"

namespace host {

void ViewerControls::Act(ViewerCommand command, const Frame* shown, Clock::time_point now) {
  if (command == ViewerCommand::kFullScreen || command == ViewerCommand::kInside) return;
  if (command == ViewerCommand::kScreenshot) {
    if (shown != nullptr && shown->number >= 0 && settings_.screenshot)
      status_.KeyPressed(settings_.screenshot(*shown), now);
    return;
  }
  target_.Command(command);
  status_.KeyPressed(target_.Note(command), now);
}

}  // namespace host
