// Writes the fuzzer's seed corpus: the test songs of the MOD writer, one file each, into the
// folder given.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/music/song_fixtures.h"
#include "tests/support/mod_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  int written = 0;
  for (const musictest::SongFixture& fixture : musictest::CourseFixtures()) {
    modwriter::WriteFile(folder / (musictest::TestName(fixture.name) + ".mod"),
                         fixture.song.Bytes());
    ++written;
  }
  // Songs of other channel counts, with notes on every channel.
  for (const int channels : {1, 6, 8, 16, 32}) {
    modwriter::ModSong song(modwriter::TagForChannels(channels), channels);
    song.FillWithNotes();
    modwriter::WriteFile(folder / ("channels" + std::to_string(channels) + ".mod"), song.Bytes());
    ++written;
  }
  std::printf("%d seeds in %s\n", written, folder.c_str());
  return 0;
}
