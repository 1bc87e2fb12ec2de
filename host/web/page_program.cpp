// The page's program: what the presentation's worker (program-worker.js) calls to run it and to
// show it. The machine's waits sleep through the worker's event loop (ASYNCIFY), during which
// the worker's script draws, feeds the sound and takes the page's commands.
#include <emscripten.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "host/web/browser_clock.h"
#include "host/web/page_display.h"
#include "host/web/page_runner.h"
#include "host/web/web_sound_device.h"
#include "music/kit_options.h"
#include "platform/machine.h"

namespace {

using host::web::BrowserClock;
using host::web::PageDisplay;

// Stops the machine once it has scanned out a given refresh: the page's exact way, in virtual
// time, to show one refresh as a recording has it.
class StopAfterRefresh final : public platform::FrameSink {
 public:
  StopAfterRefresh(platform::Machine& machine, int64_t last) : machine_(machine), last_(last) {}
  void OnRefresh(const platform::Refresh& refresh) override {
    if (refresh.number >= last_) machine_.PowerOff();
  }

 private:
  platform::Machine& machine_;
  int64_t last_;
};

// What one run of the presentation needs while it runs.
struct PageRun {
  PageDisplay display;
  BrowserClock* clock = nullptr;  // owned by the machine; none in virtual time
  host::web::PageRunner* runner = nullptr;
  std::ostringstream console;
  bool running = false;
  bool paused = false;  // as the page last asked, also before a run's clock exists
};

PageRun& Run() {
  static PageRun run;
  return run;
}

}  // namespace

extern "C" {

// Runs the presentation to its end and gives its exit code (what the native program would exit
// with). `virtual_time`: as fast as it goes, silent, as a recording runs; `last_refresh` >= 0
// stops after that refresh. `song`: a MOD file in the page's file system, or "" for the
// presentation's own. `sound`: 0 the page's output when the browser allows it, 2 silent.
EMSCRIPTEN_KEEPALIVE int vilkuset_run(int virtual_time, int last_refresh, const char* song,
                                      int sound) {
  PageRun& run = Run();
  if (run.running) return -1;
  run.running = true;
  run.display = PageDisplay();
  run.console.str("");

  platform::MachineConfig config;
  config.virtual_time = virtual_time != 0;
  run.clock = nullptr;
  if (!config.virtual_time) {
    config.clock = [&run] {
      auto clock = std::make_unique<BrowserClock>();
      if (run.paused) clock->Pause();
      run.clock = clock.get();
      return clock;
    };
  }
  music::KitOptions kit;
  kit.sound = sound == 2 ? music::SoundChoice::kNone : music::SoundChoice::kAuto;
  kit.host_device = host::web::OpenWebSoundDevice;
  kit.song_path = song;
  music::ConfigureKit(kit);

  host::web::PageRunner runner(config);
  run.runner = &runner;
  runner.machine().SetConsole(&run.console);
  runner.display().AddOutput(&run.display);
  // After the display chain: the page has the refresh before the machine stops.
  std::optional<StopAfterRefresh> stop;
  if (last_refresh >= 0) {
    stop.emplace(runner.machine(), last_refresh);
    runner.machine().AddSink(&*stop);
  }
  const int code = runner.Run();
  run.runner = nullptr;
  run.clock = nullptr;
  run.running = false;
  return code;
}

// What the program wrote on its console (the kit's error line, a run-time error).
EMSCRIPTEN_KEEPALIVE const char* vilkuset_console() {
  static std::string text;
  text = Run().console.str();
  return text.c_str();
}

// Ends the presentation at its next hardware access or wait.
EMSCRIPTEN_KEEPALIVE void vilkuset_stop() {
  if (Run().runner != nullptr) Run().runner->RequestStop();
}

// Pauses or resumes the machine's clock (the page pauses its sound with it): the hook for the
// viewer's pause key, and what the page does while its tab is hidden.
EMSCRIPTEN_KEEPALIVE void vilkuset_pause(int paused) {
  Run().paused = paused != 0;
  BrowserClock* clock = Run().clock;
  if (clock == nullptr) return;
  if (paused != 0) {
    clock->Pause();
  } else {
    clock->Resume();
  }
}

// The newest refresh as RGBA pixels, or null when there is none new since the last call.
EMSCRIPTEN_KEEPALIVE const uint8_t* vilkuset_take_frame() {
  return Run().display.TakeNewest();
}

// Of the newest refresh: 0 its number, 1 its song position, 2 its row, 3 the refreshes skipped
// so far, 4 the sound output's frame heard as it was scanned out.
EMSCRIPTEN_KEEPALIVE double vilkuset_frame_info(int what) {
  const PageDisplay& display = Run().display;
  switch (what) {
    case 0:
      return static_cast<double>(display.Number());
    case 1:
      return display.Tags().position;
    case 2:
      return display.Tags().row;
    case 3:
      return static_cast<double>(display.Skipped());
    default:
      return display.HeardAtScanOut();
  }
}

// The sound output's next frames, for the worker's script to queue on the worklet; null when no
// output is open.
EMSCRIPTEN_KEEPALIVE const int16_t* vilkuset_sound_frames(int frames) {
  host::web::WebSoundDevice* device = host::web::OpenDevice();
  if (device == nullptr || frames <= 0) return nullptr;
  return device->NextFrames(static_cast<size_t>(frames));
}

}  // extern "C"
