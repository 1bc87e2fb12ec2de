// Writes the short song to the file named on the command line, for the tmux check.
#include <iostream>

#include "tests/host/terminal/short_song.h"
#include "tests/support/mod_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_short_song FILE\n";
    return 2;
  }
  modwriter::WriteFile(argv[1], terminaltest::ShortPresentationSong());
  return 0;
}
