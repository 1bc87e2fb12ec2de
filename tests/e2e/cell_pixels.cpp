// Prints the terminal's size as standard output's terminal reports it: columns, rows, and its
// width and height in pixels (0 where the terminal does not say).
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

int main() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return 1;
  std::fprintf(stderr, "%d %d %d %d\n", ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel);
  return 0;
}
