#include "song_fixture.h"

#include <map>
#include <mutex>

namespace song_test {
namespace {

Rendering Render(Player player, const RenderSettings& settings) {
  return player == Player::kXmp ? RenderWithXmp(BuiltSong(), settings)
                                : RenderWithOpenmpt(BuiltSong(), settings);
}

}  // namespace

const std::vector<std::uint8_t>& BuiltSong() {
  static const std::vector<std::uint8_t> song = ReadSong(VILKUSET_SONG);
  return song;
}

const Rendering& RenderingBy(Player player) {
  if (player == Player::kXmp) {
    static const Rendering xmp = Render(Player::kXmp, {});
    return xmp;
  }
  static const Rendering openmpt = Render(Player::kOpenmpt, {});
  return openmpt;
}

const Rendering& SoloBy(Player player, int channel) {
  static std::map<std::pair<Player, int>, Rendering> made;
  static std::mutex lock;
  const std::scoped_lock hold(lock);
  auto it = made.find({player, channel});
  if (it == made.end()) {
    it = made.emplace(std::pair{player, channel}, Render(player, {kSeparation, channel})).first;
  }
  return it->second;
}

std::string NameOf(Player player) {
  return player == Player::kXmp ? "libxmp" : "libopenmpt";
}

}  // namespace song_test
