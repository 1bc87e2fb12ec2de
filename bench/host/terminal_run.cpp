// The terminal output for real, in a pseudo-terminal that reads everything at once: for each way
// of drawing and two terminal sizes, the bytes written a second and the program's share of one
// core over the credits (1 to 15 s) and the first plasma (16 to 30 s) of the song. Not a CTest
// test: bench/run runs it.
//   terminal_run VILKUSET SONG
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Size {
  unsigned short cols, rows;
};
constexpr unsigned short kCellWidth = 9, kCellHeight = 18;  // a common 11-point font

// User and system time of a process so far, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  long ticks = 0;
  for (int i = 1; i <= 15 && in >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stol(field);
  return ticks;
}

struct Sample {
  double seconds;
  long bytes;
  long ticks;
};

void Run(const char* program, const char* song, const char* graphics, Size size) {
  winsize ws{size.rows, size.cols, static_cast<unsigned short>(size.cols * kCellWidth),
             static_cast<unsigned short>(size.rows * kCellHeight)};
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    unsetenv("TMUX");
    unsetenv("STY");
    setenv("TERM", "xterm-256color", 1);
    execl(program, "vilkuset", "--display", "terminal", "--sound", "none", "--song", song,
          "--terminal-graphics", graphics, static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto start = Clock::now();
  const double marks[] = {1, 15, 16, 30};
  std::vector<Sample> samples;
  long bytes = 0;
  char buffer[1 << 16];
  while (samples.size() < 4) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 10) > 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes += n;
    }
    const double now = std::chrono::duration<double>(Clock::now() - start).count();
    if (now >= marks[samples.size()]) samples.push_back({now, bytes, CpuTicks(pid)});
  }
  kill(pid, SIGTERM);
  for (;;) {  // the restore, and whatever else is left
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 2000) <= 0 || read(master, buffer, sizeof buffer) <= 0) break;
  }
  waitpid(pid, nullptr, 0);
  close(master);
  if (samples.size() < 4) {
    std::printf("%s %dx%d: ended early\n", graphics, size.cols, size.rows);
    return;
  }
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  auto report = [&](const char* part, const Sample& a, const Sample& b) {
    const double s = b.seconds - a.seconds;
    std::printf("%s %dx%d %s: %.0f bytes a second, %.1f%% of a core\n", graphics, size.cols,
                size.rows, part, static_cast<double>(b.bytes - a.bytes) / s,
                100.0 * static_cast<double>(b.ticks - a.ticks) / tick / s);
  };
  report("credits", samples[0], samples[1]);
  report("plasma", samples[2], samples[3]);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: terminal_run VILKUSET SONG\n");
    return 2;
  }
  for (const char* graphics : {"blocks", "sixel", "kitty"})
    for (const Size size : {Size{80, 25}, Size{200, 60}}) Run(argv[1], argv[2], graphics, size);
  return 0;
}
