#include "host/web/page_runner.h"

#include "core/driver.h"
#include "host/app/presentation_tags.h"
#include "music/kit_options.h"

namespace host::web {

PageRunner::PageRunner(const platform::MachineConfig& config)
    : display_(PresentationTagsAt), machine_(config) {
  machine_.AddSink(&display_);
}

int PageRunner::Run() {
  platform::MachineScope scope(machine_);
  try {
    return DemoProgram();
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  } catch (const platform::SwitchedOff&) {
    music::AbandonKit();  // the sound stops now
    switched_off_ = true;
    return 0;
  }
}

}  // namespace host::web
