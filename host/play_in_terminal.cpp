#include "host/play_in_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <sstream>
#include <thread>

#include "host/frame_exchange.h"
#include "host/run_program.h"
#include "host/terminal/graphics_setup.h"
#include "host/terminal/held_stderr.h"
#include "host/terminal/terminal_picture.h"
#include "host/terminal_renderer.h"
#include "host/terminal_session.h"
#include "host/terminal_signals.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// Half the content's 70 refreshes a second; the rest are skipped.
constexpr auto kMinPictureInterval = std::chrono::microseconds(1'000'000 / 35);
// What a local terminal draws smoothly. A picture that changes nearly every cell of a large
// terminal costs more than this at 35 a second, so such pictures come less often.
constexpr double kBytesPerSecond = 2'000'000;

// The presentation on the machine's thread; powered off and joined however the scope is left.
class ProgramThread {
 public:
  ProgramThread(platform::Machine& machine, Wakeup& wake)
      : machine_(machine), thread_([this, &wake] {
          result_ = RunProgram(machine_);
          done_ = true;
          wake.Notify();
        }) {}
  ~ProgramThread() { Stop(); }
  ProgramThread(const ProgramThread&) = delete;
  ProgramThread& operator=(const ProgramThread&) = delete;

  bool Done() const { return done_.load(); }
  // Stops the program at its next hardware access and waits until it has closed the sound.
  ProgramResult Stop() {
    if (thread_.joinable()) {
      machine_.PowerOff();
      thread_.join();
    }
    return result_;
  }

 private:
  platform::Machine& machine_;
  ProgramResult result_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

int ExitCodeForSignal(int signal) {
  return 128 + signal;
}

GraphicsRequest RequestFor(const std::string& name) {
  if (name == "kitty") return GraphicsRequest::kKitty;
  if (name == "sixel") return GraphicsRequest::kSixel;
  if (name == "blocks") return GraphicsRequest::kBlocks;
  return GraphicsRequest::kAuto;
}

// Takes the picture off the terminal, however the drawing ends.
class PictureOff {
 public:
  PictureOff(int out, TerminalPicture& picture, const TerminalDrawing& drawing)
      : out_(out), picture_(picture), drawing_(drawing) {}
  ~PictureOff() {
    std::string bytes;
    picture_.Leave(bytes);
    WriteAll(out_, bytes);
    FinishTerminalDrawing(drawing_);
  }
  PictureOff(const PictureOff&) = delete;
  PictureOff& operator=(const PictureOff&) = delete;

 private:
  int out_;
  TerminalPicture& picture_;
  const TerminalDrawing& drawing_;
};

}  // namespace

int PlayInTerminal(const Options& options, const platform::MachineConfig& config,
                   std::string& error) {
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
  TerminalSignals signals;  // before any thread starts: they all inherit the mask
  Wakeup wake;
  if (!signals.ok() || !wake.ok()) {
    error = "cannot watch signals";
    return -1;
  }
  FrameExchange exchange([&wake] { wake.Notify(); });
  // What the program prints (a kit error) would vanish with the alternate screen: held until
  // the terminal is back.
  std::ostringstream console;
  platform::Machine machine(config);
  machine.AddSink(&exchange);
  machine.SetConsole(&console);
  TagRefreshes(machine);

  int signal_code = -1;
  ProgramResult result;
  {
    TerminalSession session(out);
    const TerminalDrawing drawing =
        SetUpTerminalDrawing(RequestFor(options.terminal_graphics), out);
    CellPixels cell = drawing.cell;
    const std::unique_ptr<TerminalPicture> picture = MakeTerminalPicture(drawing.kind, *size, cell);
    PictureOff picture_off(out, *picture, drawing);
    ProgramThread program(machine, wake);

    Frame frame;
    bool have_frame = false, pending = false;
    std::string bytes;
    Clock::time_point next_picture = Clock::now();
    while (signal_code < 0 && !program.Done()) {
      int timeout_ms = -1;
      if (pending) {
        const auto wait = next_picture - Clock::now();
        timeout_ms = static_cast<int>(
            std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
      }
      pollfd fds[2] = {{signals.fd(), POLLIN, 0}, {wake.fd(), POLLIN, 0}};
      if (poll(fds, 2, timeout_ms) < 0 && errno != EINTR) break;
      if (fds[0].revents & POLLIN) {
        for (const int s : signals.Take()) {
          if (s == SIGWINCH) {
            if (const auto window = CellPixelsOfWindow(out)) cell = *window;
            if (const auto now_size = QueryTerminalSize(out)) picture->Resize(*now_size, cell);
            pending = pending || have_frame;  // redraw the last picture at the new size
          } else if (signal_code < 0) {
            signal_code = ExitCodeForSignal(s);
          }
        }
      }
      if (fds[1].revents & POLLIN) {
        wake.Drain();
        pending = true;
      }
      if (signal_code >= 0 || !pending || Clock::now() < next_picture) continue;
      have_frame = exchange.TakeNewest(frame) || have_frame;
      pending = false;
      if (!have_frame) continue;
      bytes.clear();
      picture->Render(frame, bytes);
      if (bytes.empty()) continue;
      WriteAll(out, bytes);
      const auto cost = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(static_cast<double>(bytes.size()) / kBytesPerSecond));
      next_picture = Clock::now() + std::max<Clock::duration>(kMinPictureInterval, cost);
    }
    result = program.Stop();
  }  // the picture is taken off and the terminal restored here, on every way out
  held_stderr.Release();
  std::cerr << console.str() << std::flush;  // the program's own last words after the rest
  if (signal_code >= 0) return signal_code;
  return result.switched_off ? 0 : result.exit_code;
}

}  // namespace host
