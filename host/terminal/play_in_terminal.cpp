#include "host/terminal/play_in_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <sstream>

#include "host/app/program_runner.h"
#include "host/app/signal_fd.h"
#include "host/display/frame_exchange.h"
#include "host/terminal/terminal_renderer.h"
#include "host/terminal/terminal_session.h"
#include "host/terminal/terminal_size.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// Half the content's 70 refreshes a second; the rest are skipped.
constexpr auto kMinPictureInterval = std::chrono::microseconds(1'000'000 / 35);
// What a local terminal draws smoothly. A picture that changes nearly every cell of a large
// terminal costs more than this at 35 a second, so such pictures come less often.
constexpr double kBytesPerSecond = 2'000'000;

}  // namespace

int PlayInTerminal(const Options&, const platform::MachineConfig& config, std::string& error) {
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

  // Before any thread starts, so they all inherit the mask: the runner takes Ctrl+C and
  // SIGTERM, this loop the size changes.
  ProgramRunner runner(config);
  SignalFd resized({SIGWINCH});
  Wakeup wake;
  if (!resized.ok() || !wake.ok()) {
    error = "cannot watch signals";
    return -1;
  }
  FrameExchange exchange([&wake] { wake.Notify(); });
  // What the program prints (a kit error) would vanish with the alternate screen: held until
  // the terminal is back.
  std::ostringstream console;
  runner.display().AddOutput(&exchange);
  runner.machine().SetConsole(&console);
  {
    TerminalSession session(out);
    TerminalRenderer renderer(*size);
    runner.Start([&wake] { wake.Notify(); });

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
      pollfd fds[2] = {{resized.fd(), POLLIN, 0}, {wake.fd(), POLLIN, 0}};
      if (poll(fds, 2, timeout_ms) < 0 && errno != EINTR) break;
      if ((fds[0].revents & POLLIN) && !resized.Take().empty()) {
        if (const auto now_size = QueryTerminalSize(out)) renderer.Resize(*now_size);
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
      renderer.Render(frame, bytes);
      if (bytes.empty()) continue;
      WriteAll(out, bytes);
      const auto cost = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(static_cast<double>(bytes.size()) / kBytesPerSecond));
      next_picture = Clock::now() + std::max<Clock::duration>(kMinPictureInterval, cost);
    }
    runner.Stop();
  }  // the terminal is restored here, on every way out
  std::cerr << console.str() << std::flush;
  return runner.ExitCode();
}

}  // namespace host
