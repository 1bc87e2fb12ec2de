#include "host/window/play_in_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "host/display/flash_probe.h"
#include "host/display/geometry.h"
#include "host/inside/inside_toggle.h"
#include "host/viewer/viewer_controls.h"
#include "host/viewer/viewer_keys.h"
#include "host/window/window.h"
#include "music/kit_options.h"

namespace host {
namespace {

using std::chrono::steady_clock;

// The viewer's keys (Alt+Enter among them); a held arrow key seeks on, one position a repeat.
std::optional<ViewerCommand> CommandFor(const SDL_KeyboardEvent& key) {
  if ((key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0) return std::nullopt;
  const std::string name = ((key.keysym.mod & KMOD_ALT) != 0 ? "Alt+" : "") +
                           std::string(SDL_GetKeyName(key.keysym.sym));
  const ViewerKey* row = WindowKey(name);
  if (row == nullptr || (key.repeat && !row->repeats)) return std::nullopt;
  return row->command;
}

std::chrono::nanoseconds RealTimeOf(platform::Ticks ticks) {
  return std::chrono::nanoseconds(ticks * 1'000'000'000 / platform::kTicksPerSecond);
}

// The window's events and pictures while the program runs. Paced by the display: one picture
// per refresh of the host's display, each time the newest refresh of the machine; 70 Hz content
// on a 60 Hz screen drops the refreshes no one could see. With vsync the present itself waits
// for the display, and the timer stays in step behind it. Paced by the source: each refresh
// shortly after the machine hands it over, so that each is shown once, at the machine's own
// intervals.
class WindowLoop {
 public:
  WindowLoop(ProgramRunner& runner, Window& window, const WindowSettings& settings,
             const ViewerSettings& viewer)
      : runner_(runner),
        window_(window),
        settings_(settings),
        controls_(runner, viewer),
        inside_(settings.song) {}
  ~WindowLoop() { runner_.display().RemoveOutput(&exchange_); }
  WindowLoop(const WindowLoop&) = delete;
  WindowLoop& operator=(const WindowLoop&) = delete;

  void Start();
  // Until the program ends or the viewer closes the window.
  void Run();

 private:
  static constexpr auto kAfterHandOver = std::chrono::milliseconds(1);
  static constexpr auto kLookAgain = std::chrono::milliseconds(1);

  void Handle(const SDL_Event& e);
  void HandleKey(const SDL_KeyboardEvent& key);
  void Show(steady_clock::time_point now);
  void PlanNext(bool taken, steady_clock::time_point now);

  ProgramRunner& runner_;
  Window& window_;
  const WindowSettings& settings_;
  ViewerControls controls_;
  InsideToggle inside_;     // the inside view beside the picture, of the refresh shown
  FrameExchange exchange_;  // the window takes the newest refresh on its own clock
  std::chrono::nanoseconds source_refresh_{};
  std::chrono::nanoseconds display_refresh_{};
  bool source_paced_ = false;
  steady_clock::time_point next_present_ = steady_clock::now();
  Frame frame_;
  bool have_frame_ = false;
  bool running_ = true;
};

void WindowLoop::Start() {
  source_refresh_ = RealTimeOf(runner_.machine().RefreshTicks());
  window_.SetSourceRefresh(source_refresh_);
  display_refresh_ = std::chrono::nanoseconds(1'000'000'000 / window_.DisplayHz());
  // Each refresh as it falls due where the display can show them all: its refresh no longer
  // than the machine's, give or take a hundredth (a 70 Hz or faster display, or the machine at
  // the display's rate). On a 60 Hz display showing all 70 would cost a sixth more drawing
  // for refreshes the monitor drops all the same.
  source_paced_ = settings_.present == PresentChoice::kSource ||
                  (settings_.present == PresentChoice::kAuto &&
                   display_refresh_ <= source_refresh_ * 101 / 100);
  if (source_paced_) window_.PresentAtOnce();
  // The machine's thread never wakes the window, for a refresh or at the program's end: the
  // loop looks at least once a refresh. With X each wake-up would be a message through the
  // display server, sent on a connection of SDL's own, and one that reached the window after
  // it had closed was an X error that ended the program with exit code 1.
  runner_.display().AddOutput(&exchange_);
  runner_.Start();
}

void WindowLoop::Run() {
  while (running_) {
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(next_present_ - steady_clock::now());
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(std::max<int64_t>(wait.count(), 0))) != 0) {
      do {
        Handle(e);
      } while (SDL_PollEvent(&e));
    }
    if (runner_.Done()) running_ = false;  // ended by itself, or stopped by a signal
    const auto now = steady_clock::now();
    if (running_ && now >= next_present_) Show(now);
  }
}

void WindowLoop::Handle(const SDL_Event& e) {
  if (e.type == SDL_QUIT) {
    runner_.RequestStop();  // the program stops at its next hardware access
    running_ = false;
  } else if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                           e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
    window_.Exposed();
  } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
             e.button.clicks == 2) {
    window_.ToggleFullscreen();
  } else if (e.type == SDL_KEYDOWN) {
    HandleKey(e.key);
  }
}

void WindowLoop::HandleKey(const SDL_KeyboardEvent& key) {
  const std::optional<ViewerCommand> command = CommandFor(key);
  if (!command) return;
  if (*command == ViewerCommand::kFullScreen) window_.ToggleFullscreen();
  if (*command == ViewerCommand::kInside) {
    inside_.Toggle();
    if (have_frame_) inside_.Draw(frame_.tags, frame_.dac);
    window_.FitPanel(inside_.On());
  }
  // The screenshot is of the refresh on screen, or a newer one already handed over.
  if (*command == ViewerCommand::kScreenshot && exchange_.TakeNewest(frame_)) {
    have_frame_ = true;
    window_.Show(frame_, inside_.Draw(frame_.tags, frame_.dac));
    runner_.Presented(frame_);
  }
  controls_.Act(*command, have_frame_ ? &frame_ : nullptr, steady_clock::now());
  // Ending as closing the window does: at once, exit code 0.
  if (*command == ViewerCommand::kQuit) running_ = false;
}

void WindowLoop::Show(steady_clock::time_point now) {
  const bool taken = exchange_.TakeNewest(frame_);
  if (taken) {
    have_frame_ = true;
    window_.Show(frame_, inside_.Draw(frame_.tags, frame_.dac));
    runner_.Presented(frame_);
    music::SetScreenDelay(window_.ScreenDelay());
    if (settings_.shown) settings_.shown(frame_);
  } else if (have_frame_) {
    // Nothing new (paused, say): a resize or a switch to full screen is drawn at once.
    window_.Redraw(frame_, inside_.Last());
  }
  if (controls_.Update(now))
    window_.SetTitle(controls_.text().empty() ? "vilkuset" : "vilkuset - " + controls_.text());
  PlanNext(taken, now);
}

void WindowLoop::PlanNext(bool taken, steady_clock::time_point now) {
  if (!source_paced_) {
    // After a stall (a busy host, a window being dragged) from now on, not in a burst.
    next_present_ += display_refresh_;
    if (next_present_ <= now) next_present_ = now + display_refresh_;
    return;
  }
  // The next refresh is due a refresh after this one was handed over; until it comes (a
  // machine a little late) look again shortly, and while none comes (paused) less often.
  if (taken) {
    next_present_ = frame_.sampled_at + source_refresh_ + kAfterHandOver;
  } else {
    const bool overdue = now - frame_.sampled_at > 2 * source_refresh_;
    next_present_ =
        now + (overdue ? std::chrono::duration_cast<steady_clock::duration>(source_refresh_)
                       : kLookAgain);
  }
  if (next_present_ <= now) next_present_ = now + kLookAgain;
}

}  // namespace

int PlayInWindow(ProgramRunner& runner, const WindowSettings& settings,
                 const ViewerSettings& viewer, std::string& error) {
  FlashProbe flashes(settings.stats);  // before the program starts: its machine's thread reports
  const int width = platform::kScreenWidth * settings.scale;
  auto window = Window::Open(width, PictureHeightFor(width),
                             {settings.fullscreen, settings.painter, settings.stats}, error);
  if (!window) return -1;
  if (flashes.Enabled()) runner.display().AddOutput(&flashes);
  {
    WindowLoop loop(runner, *window, settings, viewer);
    loop.Start();
    loop.Run();
    music::SetScreenDelay(std::chrono::nanoseconds(0));
    runner.Stop();
  }
  runner.display().RemoveOutput(&flashes);
  return runner.ExitCode();
}

}  // namespace host
