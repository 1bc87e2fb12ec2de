// songmaker: composes the song and writes it as a ProTracker module, the same bytes every time.
#include <cstdio>
#include <exception>
#include <fstream>

#include "song.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: songmaker OUTPUT.mod\n");
    return 2;
  }
  try {
    const auto bytes = songmaker::EncodeModule(songmaker::ComposeSong());
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "songmaker: cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "songmaker: %s\n", e.what());
    return 1;
  }
  return 0;
}
