#include "tests/music/song_fixtures.h"

#include <cctype>

namespace musictest {

using modwriter::ModSong;

std::string TestName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '.')
      out += "Dot";
    else if (c == '!')
      out += "Bang";
    else
      out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return out;
}

void PutEffect(ModSong& song, int pattern, int row, uint8_t effect, uint8_t param, int channel) {
  modwriter::Cell& cell = song.At(pattern, row, channel);
  cell.effect = effect;
  cell.param = param;
}

namespace {

// Positions 0..n-1 playing patterns 0..n-1, every row sounding.
ModSong Plain(int positions, const std::string& tag = "M.K.", int channels = 4,
              uint8_t restart = 0x7F) {
  ModSong song(tag, channels);
  song.orders.clear();
  for (int i = 0; i < positions; ++i) song.orders.push_back(static_cast<uint8_t>(i));
  song.restart = restart;
  // Short patterns keep the course quick: each ends with a break at row 15 or so.
  for (int i = 0; i < positions; ++i) PutEffect(song, i, 15, modwriter::kPatternBreak, 0);
  song.FillWithNotes();
  return song;
}

}  // namespace

std::vector<SongFixture> CourseFixtures() {
  using modwriter::kPatternBreak;
  using modwriter::kPositionJump;
  using modwriter::kSpeedOrTempo;
  std::vector<SongFixture> fixtures;

  for (const char* tag : {"M.K.", "M!K!", "FLT4"}) fixtures.push_back({tag, Plain(3, tag)});
  fixtures.push_back({"OCTA", Plain(3, "OCTA", 8)});
  fixtures.push_back({"TDZ6", Plain(3, "TDZ6", 6)});
  fixtures.push_back({"2CHN", Plain(3, "2CHN", 2)});
  fixtures.push_back({"6CHN", Plain(3, "6CHN", 6)});
  fixtures.push_back({"12CH", Plain(2, "12CH", 12)});
  fixtures.push_back({"32CH", Plain(2, "32CH", 32)});

  {
    // A whole pattern of 64 rows, then one that breaks into row 32 of the next.
    ModSong song = Plain(3);
    PutEffect(song, 0, 15, 0, 0);
    PutEffect(song, 1, 7, kPatternBreak, 0x32);
    fixtures.push_back({"full pattern and break to row 32", song});
  }
  {
    // A jump forward over position 2, and one back that ends the song's course.
    ModSong song = Plain(5);
    PutEffect(song, 1, 4, kPositionJump, 3);
    PutEffect(song, 4, 6, kPositionJump, 0);
    fixtures.push_back({"position jumps", song});
  }
  {
    // Jump and break on the same row: the jump's position, the break's row.
    ModSong song = Plain(4);
    PutEffect(song, 0, 9, kPositionJump, 2);
    PutEffect(song, 0, 9, kPatternBreak, 0x05, 2);
    fixtures.push_back({"jump with break", song});
  }
  {
    ModSong song = Plain(3);
    PutEffect(song, 0, 0, kSpeedOrTempo, 3);
    PutEffect(song, 1, 5, kSpeedOrTempo, 9);
    PutEffect(song, 2, 3, kSpeedOrTempo, 1);
    fixtures.push_back({"speed changes", song});
  }
  {
    ModSong song = Plain(3);
    PutEffect(song, 0, 0, kSpeedOrTempo, 125);
    PutEffect(song, 0, 8, kSpeedOrTempo, 150);
    PutEffect(song, 1, 2, kSpeedOrTempo, 0x40);
    PutEffect(song, 2, 6, kSpeedOrTempo, 0xFF);
    fixtures.push_back({"tempo changes", song});
  }
  {
    ModSong song = Plain(3);
    PutEffect(song, 0, 0, kSpeedOrTempo, 4);
    PutEffect(song, 0, 0, kSpeedOrTempo, 0x90, 2);
    PutEffect(song, 1, 3, kSpeedOrTempo, 8);
    PutEffect(song, 1, 3, kSpeedOrTempo, 0x60, 2);
    fixtures.push_back({"speed and tempo together", song});
  }
  // The restart byte is not the player's business: every wrap goes to position 0.
  for (int restart : {0x00, 0x01, 0x02, 0x78, 0x7F, 0xFF}) {
    fixtures.push_back({"M.K. restart " + std::to_string(restart),
                        Plain(3, "M.K.", 4, static_cast<uint8_t>(restart))});
  }
  fixtures.push_back({"FLT4 restart 1", Plain(3, "FLT4", 4, 1)});
  fixtures.push_back({"6CHN restart 2", Plain(3, "6CHN", 6, 2)});
  fixtures.push_back({"OCTA restart 1", Plain(3, "OCTA", 8, 1)});
  return fixtures;
}

}  // namespace musictest
