#include "host/window/play_in_window.h"

#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "host/display/flash_probe.h"
#include "host/display/frame_exchange.h"
#include "host/display/geometry.h"
#include "host/inside/inside_toggle.h"
#include "host/runner/program_runner.h"
#include "host/viewer/status_line.h"
#include "host/viewer/viewer_keys.h"
#include "host/window/window.h"
#include "music/kit_options.h"

namespace host {
namespace {

// Which of SDL's video drivers can show a window here. Left to itself SDL falls back to its
// off-screen driver, which opens "windows" that nobody sees; a driver named in SDL_VIDEODRIVER
// is taken as asked.
const char* VideoDrivers() {
  if (std::getenv("SDL_VIDEODRIVER") != nullptr) return nullptr;
  if (std::getenv("WAYLAND_DISPLAY") != nullptr) return "wayland,x11";
  if (std::getenv("DISPLAY") != nullptr) return "x11";
  return "";
}

// SDL's video subsystem, for the length of a scope.
struct SdlVideo {
  bool ok = false;
  std::string error;
  SdlVideo() {
    const char* drivers = VideoDrivers();
    if (drivers != nullptr && *drivers == '\0') {
      error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
      return;
    }
    if (drivers != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
    ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!ok) error = SDL_GetError();
  }
  ~SdlVideo() {
    if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

bool IsFullscreenKey(const SDL_KeyboardEvent& key) {
  return key.keysym.sym == SDLK_F11 ||
         (key.keysym.sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT) != 0);
}

// The viewer's keys; a held arrow key seeks on, one position a repeat.
std::optional<ViewerCommand> CommandFor(const SDL_KeyboardEvent& key) {
  if ((key.keysym.mod & (KMOD_ALT | KMOD_CTRL | KMOD_GUI)) != 0) return std::nullopt;
  const ViewerKey* row = WindowKey(SDL_GetKeyName(key.keysym.sym));
  if (row == nullptr || (key.repeat && !row->repeats)) return std::nullopt;
  return row->command;
}

// SIGINT and SIGTERM blocked on this thread (and so on every thread SDL starts) until the runner,
// made once the display's rate is known, takes them over.
class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    sigemptyset(&held_);
    sigaddset(&held_, SIGINT);
    sigaddset(&held_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &held_, &previous_);
  }
  ~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t held_{}, previous_{};
};

// Refreshes a second of the desktop the window opens on; 60 when it does not say.
int DesktopHz() {
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0 || mode.refresh_rate <= 0) return 60;
  return mode.refresh_rate;
}

std::chrono::nanoseconds RealTimeOf(platform::Ticks ticks) {
  return std::chrono::nanoseconds(ticks * 1'000'000'000 / platform::kTicksPerSecond);
}

}  // namespace

int PlayInWindow(const WindowSettings& settings, const ViewerSettings& viewer,
                 const SessionSettings& session, std::string& error) {
  FlashProbe flashes;  // before the runner, whose machine's thread reports to it
  // Before SDL or the program starts a thread: the runner takes Ctrl+C and SIGTERM (SDL's own
  // handlers would make them a window close, exit code 0).
  StopSignalsHeld held;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SdlVideo video;
  if (!video.ok) {
    error = video.error;
    return -1;
  }
  // The emulated display at the host's rate, when asked: every refresh shown once.
  SessionSettings at_rate = session;
  platform::MachineConfig& machine = at_rate.machine;
  const int desktop_hz = DesktopHz();
  if (settings.vga_rate == VgaRate::kHost)
    machine.ticks_per_refresh = (platform::kTicksPerSecond + desktop_hz / 2) / desktop_hz;
  ProgramRunner runner(at_rate);
  const int width = platform::kScreenWidth * settings.scale;
  auto window = Window::Open(width, PictureHeightFor(width), settings.fullscreen, error);
  if (!window) return -1;
  const auto source_refresh = RealTimeOf(machine.ticks_per_refresh);
  window->SetSourceRefresh(source_refresh);
  const auto display_refresh = std::chrono::nanoseconds(1'000'000'000 / window->DisplayHz());
  // Each refresh as it falls due where the display can show them all: its refresh no longer
  // than the machine's, give or take a hundredth (a 70 Hz or faster display, or the machine at
  // the display's rate). On a 60 Hz display showing all 70 would cost a sixth more drawing
  // for refreshes the monitor drops all the same.
  const bool source_paced =
      settings.present == PresentChoice::kSource ||
      (settings.present == PresentChoice::kAuto && display_refresh <= source_refresh * 101 / 100);
  if (source_paced) window->PresentAtOnce();

  // The program's end (by itself or stopped by a signal) wakes the event loop.
  const Uint32 done_event = SDL_RegisterEvents(1);
  // The window takes the newest refresh on its own clock: the machine's thread never wakes it
  // (with X, each wake-up would be a message through the display server).
  FrameExchange exchange;
  runner.display().AddOutput(&exchange);
  if (flashes.Enabled()) runner.display().AddOutput(&flashes);
  // Only while the loop still listens: a wake-up sent from another thread is a message to the
  // window through the X server, and after the loop has left there is nothing to wake.
  std::mutex wake_lock;
  bool listening = true;
  runner.Start([done_event, &wake_lock, &listening] {
    std::lock_guard lock(wake_lock);
    if (!listening) return;
    SDL_Event e{};
    e.type = done_event;
    SDL_PushEvent(&e);
  });

  // Paced by the display: one picture per refresh of the host's display, each time the newest
  // refresh of the machine; 70 Hz content on a 60 Hz screen drops the refreshes no one could
  // see. With vsync the present itself waits for the display, and the timer stays in step
  // behind it. Paced by the source: each refresh shortly after the machine hands it over, so
  // that each is shown once, at the machine's own intervals.
  using std::chrono::steady_clock;
  constexpr auto kAfterHandOver = std::chrono::milliseconds(1);
  constexpr auto kLookAgain = std::chrono::milliseconds(1);
  auto next_present = steady_clock::now();
  Frame frame;
  bool have_frame = false;
  StatusLine status(viewer.length);
  // The inside view beside the picture, of the refresh the window shows.
  InsideToggle inside(session.kit.value_or(music::KitOptions{}));
  bool running = true;
  while (running) {
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(next_present - steady_clock::now());
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(std::max<int64_t>(wait.count(), 0))) != 0) {
      do {
        if (e.type == SDL_QUIT) {
          runner.RequestStop();  // the program stops at its next hardware access
          running = false;
        } else if (e.type == done_event) {
          running = false;
        } else if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                                 e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
          window->Exposed();
        } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
                   e.button.clicks == 2) {
          window->ToggleFullscreen();
        } else if (e.type == SDL_KEYDOWN && IsFullscreenKey(e.key) && !e.key.repeat) {
          window->ToggleFullscreen();
        } else if (e.type == SDL_KEYDOWN) {
          const std::optional<ViewerCommand> command = CommandFor(e.key);
          if (!command) continue;
          const auto now = steady_clock::now();
          if (*command == ViewerCommand::kFullScreen) {
            window->ToggleFullscreen();
          } else if (*command == ViewerCommand::kInside) {
            inside.Toggle();
            if (have_frame) inside.Draw(frame.tags, frame.dac);
            window->FitPanel(inside.On());
          } else if (*command == ViewerCommand::kScreenshot) {
            // The refresh on screen, or a newer one already handed over.
            if (exchange.TakeNewest(frame)) {
              have_frame = true;
              window->Show(frame, inside.Draw(frame.tags, frame.dac));
              runner.Presented(frame);
            }
            if (have_frame && viewer.screenshot) status.KeyPressed(viewer.screenshot(frame), now);
          } else {
            runner.Command(*command);
            status.KeyPressed(CommandNote(*command, runner), now);
          }
          // Ending as closing the window does: at once, exit code 0.
          if (command == ViewerCommand::kQuit) running = false;
        }
      } while (SDL_PollEvent(&e));
    }
    const auto now = steady_clock::now();
    if (!running || now < next_present) continue;
    const bool taken = exchange.TakeNewest(frame);
    if (taken) {
      have_frame = true;
      window->Show(frame, inside.Draw(frame.tags, frame.dac));
      runner.Presented(frame);
      music::SetScreenDelay(window->ScreenDelay());
    } else if (have_frame) {
      // Nothing new (paused, say): a resize or a switch to full screen is drawn at once.
      window->Redraw(frame, inside.Last());
    }
    if (status.Update(runner.Status(), now))
      window->SetTitle(status.text().empty() ? "vilkuset" : "vilkuset - " + status.text());
    if (source_paced) {
      // The next refresh is due a refresh after this one was handed over; until it comes (a
      // machine a little late) look again shortly, and while none comes (paused) less often.
      if (taken) {
        next_present = frame.sampled_at + source_refresh + kAfterHandOver;
      } else {
        const bool overdue = now - frame.sampled_at > 2 * source_refresh;
        next_present =
            now + (overdue ? std::chrono::duration_cast<steady_clock::duration>(source_refresh)
                           : kLookAgain);
      }
      if (next_present <= now) next_present = now + kLookAgain;
      continue;
    }
    // After a stall (a busy host, a window being dragged) from now on, not in a burst.
    next_present += display_refresh;
    if (next_present <= now) next_present = now + display_refresh;
  }
  music::SetScreenDelay(std::chrono::nanoseconds(0));
  {
    std::lock_guard lock(wake_lock);
    listening = false;
  }
  runner.Stop();
  return runner.ExitCode();
}

}  // namespace host
