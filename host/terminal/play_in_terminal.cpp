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

#include "host/display/frame_exchange.h"
#include "host/runner/program_runner.h"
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
#include "host/viewer/status_line.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// Half the content's 70 refreshes a second; the rest are skipped.
constexpr auto kMinPictureInterval = std::chrono::microseconds(1'000'000 / 35);
// What a local terminal draws smoothly. A picture that changes nearly every cell of a large
// terminal costs more than this at 35 a second, so such pictures come less often.
constexpr double kBytesPerSecond = 2'000'000;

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

constexpr std::chrono::milliseconds kTerminalDrainTimeout{300};

}  // namespace

int PlayInTerminal(const TerminalSettings& settings, const ViewerSettings& viewer,
                   const SessionSettings& session, std::string& error) {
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
  // Before any thread starts, so they all inherit the mask: the runner takes Ctrl+C and
  // SIGTERM, this loop the size changes.
  ProgramRunner runner(session);
  // Ctrl+Z and `fg` too: the terminal is given back before the program stops, and taken again.
  SignalFd resized({SIGWINCH, SIGTSTP, SIGCONT});
  Wakeup wake;
  if (!resized.ok() || !wake.ok()) {
    error = "cannot watch signals";
    return -1;
  }
  FrameExchange exchange([&wake] { wake.Notify(); });
  // What the program prints (a kit error) would vanish with the alternate screen: held until
  // the terminal is back.
  std::ostringstream console;
  TerminalStats stats;
  runner.display().AddOutput(&exchange);
  runner.machine().SetConsole(&console);
  {
    TerminalSession borrowed(out);
    const TerminalDrawing drawing = SetUpTerminalDrawing(settings.graphics, out);
    CellPixels cell = drawing.cell;
    const std::unique_ptr<TerminalPicture> picture = MakeTerminalPicture(drawing.kind, *size, cell);
    PictureOff picture_off(out, *picture);
    stats.Started(drawing.kind, *size, cell);
    TerminalSize terminal = *size;
    TerminalKeys keys;
    bool keys_open = isatty(STDIN_FILENO) != 0;
    StatusLine status(viewer.length);
    TerminalInside inside(session.kit.value_or(music::KitOptions{}));
    bool inside_redraw = false;  // the screen is cleared at the next picture
    runner.Start([&wake] { wake.Notify(); });
    for (const ViewerCommand command : keys.Decode(drawing.typed)) runner.Command(command);

    Frame frame;
    bool have_frame = false, pending = false;
    std::string bytes;
    Clock::time_point next_picture = Clock::now();
    while (!runner.Done()) {
      int timeout_ms = -1;
      if (pending) {
        const auto wait = next_picture - Clock::now();
        timeout_ms = static_cast<int>(
            std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
      }
      if (!status.text().empty() && timeout_ms < 0) timeout_ms = 250;  // its row numbers move
      pollfd fds[3] = {{resized.fd(), POLLIN, 0},
                       {wake.fd(), POLLIN, 0},
                       {keys_open ? STDIN_FILENO : -1, POLLIN, 0}};
      if (poll(fds, 3, timeout_ms) < 0 && errno != EINTR) break;
      bool resize = false;
      if (fds[0].revents & POLLIN) {
        const std::vector<int> signals = resized.Take();
        const auto came = [&](int s) {
          return std::find(signals.begin(), signals.end(), s) != signals.end();
        };
        if (came(SIGTSTP)) {
          Suspend(runner, borrowed);
          resized.Take();  // the SIGCONT that woke it, and any resize meanwhile: seen below
        }
        // After `fg` (or any stop and continue) the terminal is taken again and redrawn whole,
        // at whatever size it now has.
        if (came(SIGTSTP) || came(SIGCONT)) borrowed.Retake();
        if (const auto window = CellPixelsOfWindow(out)) cell = *window;
        if (const auto now_size = QueryTerminalSize(out)) terminal = *now_size;
        resize = true;
      }
      if (fds[2].revents & POLLIN) {
        char typed[64];
        const ssize_t n = read(STDIN_FILENO, typed, sizeof typed);
        for (const ViewerCommand command : keys.Decode({typed, n > 0 ? size_t(n) : 0})) {
          if (command == ViewerCommand::kScreenshot) {
            // The refresh shown, or a newer one already handed over (drawn next).
            if (exchange.TakeNewest(frame)) have_frame = pending = true;
            if (have_frame && viewer.screenshot)
              status.KeyPressed(viewer.screenshot(frame), Clock::now());
          } else if (command == ViewerCommand::kInside) {
            inside.Toggle();
            resize = true;
          } else if (command != ViewerCommand::kFullScreen) {
            runner.Command(command);
            status.KeyPressed(CommandNote(command, runner), Clock::now());
          }
        }
      } else if (fds[2].revents != 0) {
        keys_open = false;  // hung up: no more keys
      }
      const bool had_status = !status.text().empty();
      if (status.Update(runner.Status(), Clock::now())) {
        // The picture gives up the bottom row while the line shows there.
        resize = resize || had_status != !status.text().empty();
        pending = pending || have_frame;
      }
      const TerminalSize room =
          status.text().empty() ? terminal : TerminalSize{terminal.cols, terminal.rows - 1};
      if (resize) {
        picture->Resize(inside.PictureSize(room), cell);
        inside_redraw = true;
        pending = pending || have_frame;  // redraw the last picture at the new size
      }
      if (fds[1].revents & POLLIN) {
        wake.Drain();
        pending = true;
      }
      if (runner.Done() || !pending || Clock::now() < next_picture) continue;
      have_frame = exchange.TakeNewest(frame) || have_frame;
      pending = false;
      if (!have_frame) continue;
      bytes.clear();
      picture->Render(frame, bytes);
      inside.Append(frame, room, std::exchange(inside_redraw, false), bytes);
      if (!status.text().empty()) AppendStatus(status.text(), terminal, bytes);
      if (bytes.empty()) continue;
      WriteAll(out, bytes);
      runner.Presented(frame);
      stats.Wrote(bytes.size());
      const auto cost = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(static_cast<double>(bytes.size()) / kBytesPerSecond));
      next_picture = Clock::now() + std::max<Clock::duration>(kMinPictureInterval, cost);
    }
    runner.Stop();
    // An answer that came too late for the start may still be on its way: read here, it does
    // not land in the shell's input.
    if (drawing.unanswered) DrainTerminalReplies(kTerminalDrainTimeout);
  }  // the picture is taken off and the terminal restored here, on every way out
  held_stderr.Release();
  stats.Report(std::cerr);
  std::cerr << console.str() << std::flush;  // the program's own last words after the rest
  return runner.ExitCode();
}

}  // namespace host
