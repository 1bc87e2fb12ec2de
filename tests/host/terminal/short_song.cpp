#include "tests/host/terminal/short_song.h"

#include "tests/support/mod_writer.h"

namespace terminaltest {
namespace {

enum Pattern : uint8_t {
  kFull = 0,      // 64 rows of one tick (about 0.63 s)
  kSlowFull = 1,  // 64 rows of two ticks: the credits' cues and the closing picture
  kSixteen = 2,   // 16 rows of one tick
};

}  // namespace

std::vector<uint8_t> ShortPresentationSong() {
  using modwriter::Cell;
  modwriter::ModSong song;
  song.orders = {kSlowFull, kSlowFull, kFull,    kFull,    kSixteen, kSixteen, kFull,
                 kSixteen,  kSixteen,  kFull,    kFull,    kSixteen, kFull,    kFull,
                 kSixteen,  kSixteen,  kSixteen, kSixteen, kSixteen, kSixteen, kSixteen,
                 kSixteen,  kSixteen,  kSixteen, kSixteen, kSixteen, kSlowFull};
  song.FillWithNotes();
  for (const uint8_t pattern : {kFull, kSlowFull, kSixteen}) {
    const uint8_t speed = pattern == kSlowFull ? 2 : 1;
    song.At(pattern, 0, 1) = Cell{0, 0, modwriter::kSpeedOrTempo, speed};
    song.At(pattern, 0, 2) = Cell{0, 0, modwriter::kSpeedOrTempo, 0xFF};
  }
  song.At(kSixteen, 15, 3) = Cell{0, 0, modwriter::kPatternBreak, 0};
  return song.Bytes();
}

}  // namespace terminaltest
