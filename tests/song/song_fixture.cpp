#include "song_fixture.h"

namespace song_test {

const std::vector<std::uint8_t>& BuiltSong() {
  static const std::vector<std::uint8_t> song = ReadSong(VILKUSET_SONG);
  return song;
}

const Rendering& RenderingBy(Player player) {
  if (player == Player::kXmp) {
    static const Rendering xmp = RenderWithXmp(BuiltSong());
    return xmp;
  }
  static const Rendering openmpt = RenderWithOpenmpt(BuiltSong());
  return openmpt;
}

std::string NameOf(Player player) {
  return player == Player::kXmp ? "libxmp" : "libopenmpt";
}

}  // namespace song_test
