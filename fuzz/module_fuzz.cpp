// libFuzzer target: any bytes as a song file, through the module check, libxmp's load and the
// first seconds of play, as the kit does them. Refusals are fine; crashes, hangs and leaks are
// not. Writes nothing and prints nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "music/kit_error.h"
#include "music/module_file.h"
#include "music/sample_sink.h"
#include "music/tick_sequencer.h"
#include "music/xmp_song.h"

namespace {

// Three seconds of play, read in blocks of one SDL buffer as the host output would.
constexpr int64_t kPlayFrames = 3 * music::kMixRate;
constexpr size_t kBlockFrames = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  try {
    music::CheckModule(file);
    music::PrepareForPlayer(file);
    music::XmpSong song(file);
    song.Start(music::kMixRate);
    music::TickSequencer sequencer(song);
    std::vector<int16_t> block(2 * kBlockFrames);
    for (int64_t frame = 0; frame < kPlayFrames; frame += kBlockFrames) {
      sequencer.Read(block.data(), kBlockFrames);
      const music::SongPair pair = sequencer.PairAt(frame);
      // The player's promise to the scenes: a row of a pattern, never beyond.
      if (pair.row >= music::kRowsPerPattern) __builtin_trap();
      sequencer.NextTickAfter(frame);
    }
  } catch (const music::KitError&) {
    // A refused file: what the kit reports as "MIDAS Error: ...".
  }
  return 0;
}
