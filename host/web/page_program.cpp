// The page's program: what the presentation's worker (program-worker.js) calls to run it and to
// show it. The machine's waits sleep through the worker's event loop (ASYNCIFY), during which
// the worker's script draws, feeds the sound and takes the page's commands.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/inside/inside_toggle.h"
#include "host/session/song_pass.h"
#include "host/session/clocked_session.h"
#include "host/viewer/screenshot_name.h"
#include "host/viewer/viewer_controls.h"
#include "host/viewer/viewer_keys.h"
#include "host/web/browser_clock.h"
#include "host/web/page_display.h"
#include "host/web/page_png.h"
#include "host/web/web_sound_device.h"
#include "music/kit_options.h"
#include "platform/machine.h"
#include "scenes/scenes.h"

namespace {

using host::web::PageDisplay;
using PageRunner = host::ClockedSession;

// The page's exact way, in virtual time, to show one refresh as a recording has it: stops the
// run once the page has a given refresh, or once a seek there has landed (the seek asked for at
// that refresh, or from the start).
class ShowOnce final : public host::RefreshSink {
 public:
  ShowOnce(PageRunner& runner, int64_t last, int seek_to)
      : runner_(runner), last_(last), seek_to_(seek_to) {}
  void OnRefresh(const host::Refresh& refresh) override {
    if (seek_to_ < 0) {
      if (refresh.number >= last_) runner_.RequestStop();
    } else if (runner_.Status().arrivals > 0) {
      runner_.RequestStop();
    } else if (!runner_.Status().seeking && refresh.number >= last_) {
      runner_.Seek(seek_to_);
    }
  }

 private:
  PageRunner& runner_;
  int64_t last_;
  int seek_to_;
};

// What one run of the presentation needs while it runs.
struct PageRun {
  PageDisplay display;
  PageRunner* runner = nullptr;
  // The viewer's keys as every output acts on them, while a run has them.
  std::optional<host::ViewerControls> controls;
  std::ostringstream console;
  bool running = false;
  bool paused = false;              // as the page last asked, also before a run's clock exists
  std::vector<uint8_t> screenshot;  // the PNG of the latest screenshot
  std::string screenshot_name;
  // The inside view, of this run's song; on or off as the page last asked, across runs.
  std::optional<host::InsideToggle> inside;
  bool inside_on = false;
  std::vector<uint8_t> panel;   // its panel as RGBA
  uint64_t panel_revision = 0;  // the panel's revision in `panel`
};

PageRun& Run() {
  static PageRun run;
  return run;
}

// A key the page acted on itself (a seek, the pause): the status line says where the show
// stands for a moment.
void KeyPressed() {
  if (Run().controls) Run().controls->KeyPressed("", host::ViewerControls::Clock::now());
}

// The screenshot key's work on the page: the refresh as its indexed PNG, for the worker to
// download; what the status line says of it.
std::string StoreScreenshot(const host::Frame& frame) {
  PageRun& run = Run();
  run.screenshot = host::web::StoredRefreshPng(frame.pixels.data(), frame.dac);
  run.screenshot_name =
      host::ScreenshotName(frame.tags.position, frame.tags.row, frame.number) + ".png";
  return "downloaded " + run.screenshot_name;
}

// The newest refresh the page has, as the screenshot key takes it.
host::Frame NewestFrame(const PageDisplay& display) {
  host::Frame frame;
  frame.number = display.Number();
  frame.mode = platform::kMode13h;
  std::copy(display.Indices().begin(), display.Indices().end(), frame.pixels.begin());
  frame.dac = display.Dac();
  frame.tags = display.Tags();
  return frame;
}

}  // namespace

extern "C" {

// Runs the presentation to its end and gives its exit code (what the native program would exit
// with). `virtual_time`: as fast as it goes, silent, as a recording runs; `last_refresh` >= 0
// stops after that refresh. `seek_to` >= 0 seeks to that song position at refresh
// `last_refresh` (from the start when it is < 0) and stops after the first refresh there, in
// virtual time as the page's exact way to show where a seek lands. `song`: a MOD file in the
// page's file system, or "" for the presentation's own. `sound`: 0 the page's output when the
// browser allows it, 2 silent. `gentle`: flashes kept within the rules (vilkuset_gentle switches
// it during the run). `start` >= 0: begin at that song position, as a seek there would.
EMSCRIPTEN_KEEPALIVE int vilkuset_run(int virtual_time, int last_refresh, const char* song,
                                      int sound, int seek_to, int gentle, int start) {
  PageRun& run = Run();
  if (run.running) return -1;
  run.running = true;
  run.display = PageDisplay();
  run.console.str("");

  host::SessionSettings settings;
  settings.machine.virtual_time = virtual_time != 0;
  settings.gentle = gentle != 0;
  settings.gentle_switch = true;
  if (start >= 0) settings.start = start;
  music::KitOptions kit;
  kit.sound = sound == 2 ? music::SoundChoice::kNone : music::SoundChoice::kAuto;
  kit.host_device = host::web::OpenWebSoundDevice;
  kit.song_path = song;
  settings.kit = kit;
  run.inside.emplace(kit);
  run.panel.clear();  // a new view counts its revisions from the start again
  if (run.inside_on) run.inside->Toggle();
  PageRunner runner(settings, [](platform::Ticks from) {
    return std::make_unique<host::web::BrowserClock>(from);
  });
  run.runner = &runner;
  // The status line's total time, as the native viewer has it; virtual time shows no line.
  run.controls.emplace(
      runner, host::ViewerSettings{virtual_time != 0 ? std::nullopt : host::PresentationLength(kit),
                                   StoreScreenshot});
  runner.SetPaused(run.paused);
  runner.machine().SetConsole(&run.console);
  runner.display().AddOutput(&run.display);
  runner.OnArrival([&run] { run.display.SeekLanded(); });
  // After the page's display: the page has the refresh before the machine stops.
  std::optional<ShowOnce> show_once;
  if (virtual_time != 0 && (last_refresh >= 0 || seek_to >= 0)) {
    show_once.emplace(runner, last_refresh, seek_to);
    runner.display().AddOutput(&*show_once);
    if (seek_to >= 0 && last_refresh < 0) runner.StartAt(seek_to);
  }
  const int code = runner.Run();
  run.controls.reset();
  run.runner = nullptr;
  run.running = false;
  return code;
}

// The viewer's keys as the page reads them, row by row (`what`: 0 the browser's key name, or ""
// for a key the page leaves to the browser; 1 the command's name, as vilkuset_command takes it;
// 2 whether a held key acts again), or null past the last row.
EMSCRIPTEN_KEEPALIVE const char* vilkuset_key(int row, int what) {
  static std::string text;
  if (row < 0 || row >= static_cast<int>(std::size(host::kViewerKeys))) return nullptr;
  const host::ViewerKey& key = host::kViewerKeys[row];
  if (what == 0) {
    text = key.page;
  } else if (what == 1) {
    text = host::CommandName(key.command);
  } else {
    text = key.repeats ? "1" : "0";
  }
  return text.c_str();
}

// What the program wrote on its console (the kit's error line, a run-time error).
EMSCRIPTEN_KEEPALIVE const char* vilkuset_console() {
  static std::string text;
  text = Run().console.str();
  return text.c_str();
}

// The viewer's gentle switch: from the next refresh on, the flashes are kept within the rules
// or shown as they are.
EMSCRIPTEN_KEEPALIVE void vilkuset_gentle(int on) {
  if (Run().runner != nullptr) Run().runner->SetGentle(on != 0);
}

// Ends the presentation at its next hardware access or wait.
EMSCRIPTEN_KEEPALIVE void vilkuset_stop() {
  if (Run().runner != nullptr) Run().runner->RequestStop();
}

// Pauses or resumes the machine's clock (the page holds its sound with it): the viewer's pause
// key (`key` 1), and what the page does while its tab is hidden.
EMSCRIPTEN_KEEPALIVE void vilkuset_pause(int paused, int key) {
  Run().paused = paused != 0;
  if (Run().runner == nullptr) return;
  Run().runner->SetPaused(paused != 0);
  if (key != 0) KeyPressed();
}

// The viewer's seeks: to the start of song position `position`, or of the position `delta` on
// from the one shown now (or being sought).
EMSCRIPTEN_KEEPALIVE void vilkuset_seek(int position) {
  if (Run().runner == nullptr) return;
  Run().runner->Seek(position);
  KeyPressed();
}
EMSCRIPTEN_KEEPALIVE void vilkuset_seek_by(int delta) {
  if (Run().runner == nullptr) return;
  Run().runner->SeekBy(delta);
  KeyPressed();
}
// Left: to the start of the position shown when more than a second into it, else the previous.
EMSCRIPTEN_KEEPALIVE void vilkuset_seek_back() {
  if (Run().runner == nullptr) return;
  Run().runner->SeekBack();
  KeyPressed();
}

// The viewer's other commands by their names (vilkuset_key's): a step of one refresh while
// paused, mute and volume (the status line says the loudness after them, as the native one does).
EMSCRIPTEN_KEEPALIVE void vilkuset_command(const char* name) {
  const std::optional<host::ViewerCommand> command = host::CommandNamed(name);
  if (!Run().controls || !command) return;
  Run().controls->Act(*command, nullptr, host::ViewerControls::Clock::now());
}

// The last song position of the presentation: the highest a start or a seek goes to.
EMSCRIPTEN_KEEPALIVE int vilkuset_last_position() {
  return kLastPosition;
}

// Where the viewer stands, for the line under the picture, the native status line's words
// ("paused - position 12 row 3 - PlasmaScene2 - 1:32 / 3:27 - volume 90%"), or "" while the
// presentation simply plays.
EMSCRIPTEN_KEEPALIVE const char* vilkuset_status() {
  PageRun& run = Run();
  if (!run.controls) return "";
  run.controls->Update(host::ViewerControls::Clock::now());
  return run.controls->text().c_str();
}

// The screenshot key: the newest refresh (the one drawn last, once the worker has drawn it) as
// its indexed PNG; gives its file name ("vilkuset-position12-row03-refresh006789.png", or ""
// before the first refresh), with the bytes at vilkuset_screenshot_bytes. The status line says
// it was downloaded.
EMSCRIPTEN_KEEPALIVE const char* vilkuset_screenshot() {
  PageRun& run = Run();
  if (!run.controls || run.display.Number() < 0) return "";
  const host::Frame frame = NewestFrame(run.display);
  run.controls->Act(host::ViewerCommand::kScreenshot, &frame, host::ViewerControls::Clock::now());
  return run.screenshot_name.c_str();
}
EMSCRIPTEN_KEEPALIVE const uint8_t* vilkuset_screenshot_bytes() {
  return Run().screenshot.data();
}
EMSCRIPTEN_KEEPALIVE int vilkuset_screenshot_size() {
  return static_cast<int>(Run().screenshot.size());
}

// The newest refresh as RGBA pixels, or null when there is none new since the last call.
EMSCRIPTEN_KEEPALIVE const uint8_t* vilkuset_take_frame() {
  PageRun& run = Run();
  const uint8_t* pixels = run.display.TakeNewest();
  // The worker draws it now: the status line says where the show is from here on.
  if (pixels != nullptr && run.runner != nullptr) run.runner->Presented(run.display.Where());
  return pixels;
}

// Of the newest refresh: 0 its number, 1 its song position, 2 its row, 3 the refreshes skipped
// so far, 4 the sound output's frame heard as it was scanned out, 5 the seeks landed so far, 6 the
// refreshes the gentle stage has calmed so far.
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
    case 5:
      return static_cast<double>(display.Landings());
    case 6:
      return Run().runner != nullptr ? static_cast<double>(Run().runner->Calmed()) : 0;
    default:
      return display.HeardAtScanOut();
  }
}

// The step of the program the newest refresh shows ("FlagScene"), for the picture's label.
EMSCRIPTEN_KEEPALIVE const char* vilkuset_scene() {
  return Run().display.Tags().scene;
}

// The sound output's next frames, for the worker's script to queue on the worklet; null when no
// output is open.
EMSCRIPTEN_KEEPALIVE const int16_t* vilkuset_sound_frames(int frames) {
  host::web::WebSoundDevice* device = host::web::OpenDevice();
  if (device == nullptr || frames <= 0) return nullptr;
  return device->NextFrames(static_cast<size_t>(frames));
}

// The loudness the worklet plays those frames at, 0 to 100: mute and volume heard at once,
// however much is queued; -1 when no output is open.
EMSCRIPTEN_KEEPALIVE int vilkuset_sound_loudness() {
  host::web::WebSoundDevice* device = host::web::OpenDevice();
  return device != nullptr ? device->Loudness() : -1;
}


// The inside view on (1) or off (0), from the next panel on.
EMSCRIPTEN_KEEPALIVE void vilkuset_inside(int on) {
  PageRun& run = Run();
  run.inside_on = on != 0;
  if (run.inside && run.inside->On() != run.inside_on) run.inside->Toggle();
}

// The inside view's panel of the newest refresh (as the page shows it, after the gentle stage),
// kPanelWidth x kPanelHeight RGBA; null while the view is off, before the first refresh, or when
// it is the panel given last.
EMSCRIPTEN_KEEPALIVE const uint8_t* vilkuset_inside_panel() {
  PageRun& run = Run();
  if (!run.inside || !run.inside->On() || run.display.Number() < 0) return nullptr;
  const host::PanelImage* panel = run.inside->Draw(run.display.Tags(), run.display.Dac());
  if (!run.panel.empty() && panel->revision == run.panel_revision) return nullptr;
  run.panel_revision = panel->revision;
  run.panel.resize(panel->pixels.size() * 4);
  for (size_t i = 0; i < panel->pixels.size(); ++i) {
    const uint32_t rgb = panel->pixels[i];
    run.panel[4 * i] = static_cast<uint8_t>(rgb >> 16);
    run.panel[4 * i + 1] = static_cast<uint8_t>(rgb >> 8);
    run.panel[4 * i + 2] = static_cast<uint8_t>(rgb);
    run.panel[4 * i + 3] = 0xFF;
  }
  return run.panel.data();
}

}  // extern "C"
