// Writes the fuzzer's seed corpus into the folder given: the test songs of the MOD writer, songs
// of every tag the player accepts, and the edges of the format a damaged or hostile file
// reaches first (order entries past the patterns at every position, song lengths and restart
// bytes past the order list, sample lengths and loops past their data, breaks and jumps past
// the song).
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/music/song_fixtures.h"
#include "tests/support/mod_writer.h"

namespace {

using modwriter::ModSong;

class SeedFolder {
 public:
  explicit SeedFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
  }
  void Add(const std::string& name, const std::vector<uint8_t>& bytes) {
    modwriter::WriteFile(folder_ / (name + ".mod"), bytes);
    ++written_;
  }
  void Add(const std::string& name, const ModSong& song) { Add(name, song.Bytes()); }
  int Written() const { return written_; }

 private:
  std::filesystem::path folder_;
  int written_ = 0;
};

// One channel keeps a song with 129 or more stored patterns within the fuzzer's input size.
ModSong SmallSong(int positions) {
  ModSong song("1CHN", 1);
  song.FillWithNotes();
  song.orders.assign(static_cast<size_t>(positions), 0);
  return song;
}

void AddTags(SeedFolder& seeds) {
  std::vector<std::string> tags = {"M.K.", "M!K!", "FLT4", "OCTA"};
  for (int n = 1; n <= 9; ++n) tags.push_back(std::to_string(n) + "CHN");
  for (int n = 10; n <= 32; ++n) tags.push_back(std::to_string(n) + "CH");
  for (int n = 1; n <= 9; ++n) tags.push_back("TDZ" + std::to_string(n));
  for (const std::string& tag : tags) {
    int channels = 4;
    if (tag == "OCTA") channels = 8;
    if (tag.ends_with("CHN")) channels = tag[0] - '0';
    if (tag.ends_with("CH") && !tag.ends_with("CHN")) channels = std::stoi(tag.substr(0, 2));
    if (tag.starts_with("TDZ")) channels = tag[3] - '0';
    ModSong song(tag, channels);
    song.FillWithNotes();
    std::string name = "tag-";
    for (const char c : tag) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    seeds.Add(name, song);
  }
}

void AddOrderEdges(SeedFolder& seeds) {
  // An entry libxmp reads as the list's end (128 and up), at each position of a short song.
  constexpr int kPositions = 4;
  for (const uint8_t past : {uint8_t{128}, uint8_t{200}}) {
    for (int at = 0; at < kPositions; ++at) {
      ModSong song = SmallSong(kPositions);
      song.orders[static_cast<size_t>(at)] = past;
      seeds.Add("order" + std::to_string(past) + "-at" + std::to_string(at), song);
    }
    ModSong all = SmallSong(kPositions);
    for (uint8_t& entry : all.orders) entry = past;
    seeds.Add("order" + std::to_string(past) + "-everywhere", all);
  }
  // The length byte past the entries the song uses, up to the whole list, and past it.
  for (const uint8_t length :
       {uint8_t{5}, uint8_t{127}, uint8_t{128}, uint8_t{129}, uint8_t{255}}) {
    std::vector<uint8_t> bytes = SmallSong(2).Bytes();
    bytes[950] = length;
    seeds.Add("length" + std::to_string(length), bytes);
  }
  // The restart byte within, at and past the song's length.
  for (const uint8_t restart : {uint8_t{0}, uint8_t{1}, uint8_t{3}, uint8_t{0x78}, uint8_t{0xFF}}) {
    ModSong song = SmallSong(3);
    song.restart = restart;
    seeds.Add("restart" + std::to_string(restart), song);
  }
}

void AddSampleEdges(SeedFolder& seeds) {
  struct Loop {
    const char* name;
    size_t start, length;
  };
  // The default sample is 64 bytes long.
  for (const Loop& loop :
       {Loop{"loop-past-end", 32, 64}, Loop{"loop-start-past-end", 128, 4},
        Loop{"loop-whole", 0, 64}, Loop{"loop-zero", 0, 0}, Loop{"loop-longest", 0, 0x1FFFE}}) {
    ModSong song;
    song.FillWithNotes();
    song.samples[0].loop_start = loop.start;
    song.samples[0].loop_length = loop.length;
    seeds.Add(loop.name, song);
  }
  ModSong empty;
  empty.samples[0].data.clear();
  empty.FillWithNotes();
  seeds.Add("sample-empty", empty);
  ModSong loud;
  loud.samples[0].volume = 255;
  loud.FillWithNotes();
  seeds.Add("sample-volume-255", loud);
}

void AddFlowEdges(SeedFolder& seeds) {
  struct Flow {
    const char* name;
    uint8_t effect, param;
  };
  for (const Flow& flow : {Flow{"break-row-99", modwriter::kPatternBreak, 0x99},
                           Flow{"break-row-64", modwriter::kPatternBreak, 0x64},
                           Flow{"jump-past-length", modwriter::kPositionJump, 0x7F},
                           Flow{"jump-to-itself", modwriter::kPositionJump, 0x00},
                           Flow{"speed-zero", modwriter::kSpeedOrTempo, 0x00},
                           Flow{"speed-one", modwriter::kSpeedOrTempo, 0x01},
                           Flow{"tempo-fastest", modwriter::kSpeedOrTempo, 0xFF},
                           Flow{"pattern-loop-forever", 0xE, 0x60}}) {
    ModSong song = SmallSong(2);
    song.At(0, 0, 0).effect = flow.effect;
    song.At(0, 0, 0).param = flow.param;
    seeds.Add(flow.name, song);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  SeedFolder seeds(argv[1]);
  for (const musictest::SongFixture& fixture : musictest::CourseFixtures())
    seeds.Add(musictest::TestName(fixture.name), fixture.song);
  AddTags(seeds);
  AddOrderEdges(seeds);
  AddSampleEdges(seeds);
  AddFlowEdges(seeds);
  std::printf("%d seeds in %s\n", seeds.Written(), argv[1]);
  return 0;
}
