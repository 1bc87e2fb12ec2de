#include "host/terminal/play_in_terminal.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

#include "host/runner/signal_fd.h"
#include "host/terminal/graphics_setup.h"
#include "host/terminal/held_stderr.h"
#include "host/terminal/terminal_inside.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_picture.h"
#include "host/terminal/terminal_renderer.h"
#include "host/terminal/terminal_session.h"
#include "host/terminal/terminal_size.h"
#include "host/terminal/terminal_stats.h"
#include "host/viewer/viewer_controls.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// Half the content's 70 refreshes a second; the rest are skipped.
constexpr auto kMinPictureInterval = std::chrono::microseconds(1'000'000 / 35);
// What a local terminal draws smoothly. A picture that changes nearly every cell of a large
// terminal costs more than this at 35 a second, so such pictures come less often.
constexpr double kBytesPerSecond = 2'000'000;
constexpr std::chrono::milliseconds kTerminalDrainTimeout{300};

// The status line on the terminal's bottom row, which the picture leaves free while it shows.
void AppendStatus(const std::string& text, TerminalSize size, std::string& out) {
  out += "\x1b[" + std::to_string(size.rows) + ";1H\x1b[0m";
  out += text.substr(0, static_cast<size_t>(size.cols));
  out += "\x1b[K";
}

// Takes the picture off the terminal, however the drawing ends.
class PictureOff {
 public:
  PictureOff(int out, TerminalPicture& picture) : out_(out), picture_(picture) {}
  ~PictureOff() {
    std::string bytes;
    picture_.Leave(bytes);
    WriteAll(out_, bytes);
  }
  PictureOff(const PictureOff&) = delete;
  PictureOff& operator=(const PictureOff&) = delete;

 private:
  int out_;
  TerminalPicture& picture_;
};

// Ctrl+Z: the terminal given back, the presentation paused (its clock would run on while the
// program is stopped), the program stopped as the shell asked; it returns after `fg`.
void Suspend(ProgramRunner& runner, TerminalSession& session) {
  const bool was_paused = runner.Status().paused;
  if (!was_paused) runner.Command(ViewerCommand::kTogglePause);
  session.Leave();
  ::kill(::getpid(), SIGSTOP);
  if (!was_paused) runner.Command(ViewerCommand::kTogglePause);
}

// The terminal borrowed while the program runs: its signals, keys and pictures.
class TerminalLoop {
 public:
  TerminalLoop(ProgramRunner& runner, const TerminalSettings& settings,
               const ViewerSettings& viewer, SignalFd& signals, Wakeup& wake, TerminalSize size)
      : runner_(runner),
        settings_(settings),
        controls_(runner, viewer),
        inside_(settings.song),
        signals_(signals),
        wake_(wake),
        terminal_(size) {}

  ~TerminalLoop() { runner_.display().RemoveOutput(&exchange_); }
  TerminalLoop(const TerminalLoop&) = delete;
  TerminalLoop& operator=(const TerminalLoop&) = delete;

  // Until the program ends; `stats` hears of every picture written.
  void Run(TerminalStats& stats);

 private:
  static constexpr int kOut = STDOUT_FILENO;

  void Loop(TerminalStats& stats);
  int Timeout() const;
  void TakeSignals();
  void TakeKeys();
  void Draw(TerminalStats& stats);
  // The cells the picture and the rows beside it have: all but the bottom row while the
  // status line shows there.
  TerminalSize Room() const {
    return controls_.text().empty() ? terminal_ : TerminalSize{terminal_.cols, terminal_.rows - 1};
  }

  ProgramRunner& runner_;
  const TerminalSettings& settings_;
  ViewerControls controls_;
  TerminalInside inside_;     // the tracker rows beside the picture
  bool inside_redraw_ = false;  // the screen is cleared at the next picture
  SignalFd& signals_;
  Wakeup& wake_;
  TerminalSize terminal_;
  std::optional<TerminalSession> borrowed_;
  TerminalDrawing drawing_;
  std::unique_ptr<TerminalPicture> picture_;
  TerminalKeys keys_;
  FrameExchange exchange_{[this] { wake_.Notify(); }};
  bool keys_open_ = isatty(STDIN_FILENO) != 0;
  Frame frame_;
  bool have_frame_ = false, pending_ = false, resize_ = false;
  Clock::time_point next_picture_ = Clock::now();
};

int TerminalLoop::Timeout() const {
  int timeout_ms = -1;
  if (pending_) {
    const auto wait = next_picture_ - Clock::now();
    timeout_ms = static_cast<int>(
        std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
  }
  if (!controls_.text().empty() && timeout_ms < 0) timeout_ms = 250;  // its row numbers move
  return timeout_ms;
}

void TerminalLoop::TakeSignals() {
  const std::vector<int> signals = signals_.Take();
  const auto came = [&](int s) {
    return std::find(signals.begin(), signals.end(), s) != signals.end();
  };
  if (came(SIGTSTP)) {
    Suspend(runner_, *borrowed_);
    signals_.Take();  // the SIGCONT that woke it, and any resize meanwhile: seen below
  }
  // After `fg` (or any stop and continue) the terminal is taken again and redrawn whole, at
  // whatever size it now has.
  if (came(SIGTSTP) || came(SIGCONT)) borrowed_->Retake();
  if (const auto window = CellPixelsOfWindow(kOut)) drawing_.cell = *window;
  if (const auto now_size = QueryTerminalSize(kOut)) terminal_ = *now_size;
  resize_ = true;
}

void TerminalLoop::TakeKeys() {
  char typed[64];
  const ssize_t n = read(STDIN_FILENO, typed, sizeof typed);
  for (const ViewerCommand command : keys_.Decode({typed, n > 0 ? size_t(n) : 0})) {
    // The screenshot is of the refresh shown, or a newer one already handed over (drawn next).
    if (command == ViewerCommand::kScreenshot && exchange_.TakeNewest(frame_))
      have_frame_ = pending_ = true;
    if (command == ViewerCommand::kInside) {
      inside_.Toggle();
      resize_ = true;
    }
    controls_.Act(command, have_frame_ ? &frame_ : nullptr, Clock::now());
  }
}

void TerminalLoop::Draw(TerminalStats& stats) {
  have_frame_ = exchange_.TakeNewest(frame_) || have_frame_;
  pending_ = false;
  if (!have_frame_) return;
  std::string bytes;
  picture_->Render(frame_, bytes);
  inside_.Append(frame_, Room(), std::exchange(inside_redraw_, false), bytes);
  if (!controls_.text().empty()) AppendStatus(controls_.text(), terminal_, bytes);
  if (settings_.shown) settings_.shown(frame_);
  if (bytes.empty()) return;
  WriteAll(kOut, bytes);
  runner_.Presented(frame_);
  stats.Wrote(bytes.size());
  const auto cost = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(static_cast<double>(bytes.size()) / kBytesPerSecond));
  next_picture_ = Clock::now() + std::max<Clock::duration>(kMinPictureInterval, cost);
}

void TerminalLoop::Run(TerminalStats& stats) {
  runner_.display().AddOutput(&exchange_);
  borrowed_.emplace(kOut);
  drawing_ = SetUpTerminalDrawing(settings_.graphics, kOut);
  picture_ = MakeTerminalPicture(drawing_.kind, terminal_, drawing_.cell);
  {
    PictureOff picture_off(kOut, *picture_);
    stats.Started(drawing_.kind, terminal_, drawing_.cell);
    runner_.Start([this] { wake_.Notify(); });
    for (const ViewerCommand command : keys_.Decode(drawing_.typed))
      controls_.Act(command, nullptr, Clock::now());
    Loop(stats);
    runner_.Stop();
    // An answer that came too late for the start may still be on its way: read here, it does
    // not land in the shell's input.
    if (drawing_.unanswered) DrainTerminalReplies(kTerminalDrainTimeout);
  }
  borrowed_.reset();  // the terminal restored after the picture is taken off
}

void TerminalLoop::Loop(TerminalStats& stats) {
  while (!runner_.Done()) {
    pollfd fds[3] = {{signals_.fd(), POLLIN, 0},
                     {wake_.fd(), POLLIN, 0},
                     {keys_open_ ? STDIN_FILENO : -1, POLLIN, 0}};
    if (poll(fds, 3, Timeout()) < 0 && errno != EINTR) break;
    resize_ = false;
    if (fds[0].revents & POLLIN) TakeSignals();
    if (fds[2].revents & POLLIN) {
      TakeKeys();
    } else if (fds[2].revents != 0) {
      keys_open_ = false;  // hung up: no more keys
    }
    const bool had_status = !controls_.text().empty();
    if (controls_.Update(Clock::now())) {
      // The picture gives up the bottom row while the line shows there.
      resize_ = resize_ || had_status != !controls_.text().empty();
      pending_ = pending_ || have_frame_;
    }
    if (resize_) {
      picture_->Resize(inside_.PictureSize(Room()), drawing_.cell);
      inside_redraw_ = true;
      pending_ = pending_ || have_frame_;  // redraw the last picture at the new size
    }
    if (fds[1].revents & POLLIN) {
      wake_.Drain();
      pending_ = true;
    }
    if (!runner_.Done() && pending_ && Clock::now() >= next_picture_) Draw(stats);
  }
}

}  // namespace

int PlayInTerminal(ProgramRunner& runner, const TerminalSettings& settings,
                   const ViewerSettings& viewer, std::string& error) {
  const int out = STDOUT_FILENO;
  const std::optional<TerminalSize> size = isatty(out) ? QueryTerminalSize(out) : std::nullopt;
  if (!size) {
    error = "standard output is not a terminal that reports its size";
    return -1;
  }
  if (size->cols < kMinimumTerminal.cols || size->rows < kMinimumTerminal.rows) {
    std::cerr << "vilkuset: the terminal is " << size->cols << " x " << size->rows
              << "; the presentation needs at least " << kMinimumTerminal.cols << " x "
              << kMinimumTerminal.rows << '\n';
    return 1;
  }
  // Whatever anyone writes to standard error from here on (the sound library's complaints)
  // would land on the picture and stay there: held until the terminal is back.
  HeldStderr held_stderr;
  // Before the program's thread starts, so that it inherits the mask: this loop takes the size
  // changes, and Ctrl+Z and `fg` (the terminal is given back before the program stops).
  SignalFd signals({SIGWINCH, SIGTSTP, SIGCONT});
  Wakeup wake;
  if (!signals.ok() || !wake.ok()) {
    error = "cannot watch signals";
    return -1;
  }
  // What the program prints (a kit error) would vanish with the alternate screen: held until
  // the terminal is back.
  std::ostringstream console;
  runner.machine().SetConsole(&console);
  TerminalStats stats(settings.stats);
  TerminalLoop(runner, settings, viewer, signals, wake, *size).Run(stats);
  held_stderr.Release();
  stats.Report(std::cerr);
  std::cerr << console.str() << std::flush;  // the program's own last words after the rest
  return runner.ExitCode();
}

}  // namespace host
