#pragma once
// Writes small ProTracker MOD files for tests: any tag and channel count, patterns of notes and
// effects, a given order list and restart byte.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace modwriter {

// ProTracker's period of C-2, a note every song here can play.
inline constexpr uint16_t kPeriodC2 = 428;

// Effects by their ProTracker number.
enum Effect : uint8_t {
  kNoEffect = 0x0,
  kPositionJump = 0xB,
  kPatternBreak = 0xD,  // param is the target row in decimal digits, as ProTracker stores it
  kSpeedOrTempo = 0xF,  // below 0x20: speed, else tempo
};

struct Cell {
  uint16_t period = 0;
  uint8_t sample = 0;  // 1..31, 0 for none
  uint8_t effect = 0;
  uint8_t param = 0;
};

struct Sample {
  std::string name;
  std::vector<int8_t> data;  // even length
  uint8_t volume = 64;
  size_t loop_start = 0;   // bytes, even
  size_t loop_length = 2;  // bytes, even; 2 means no loop
};

class ModSong {
 public:
  // An empty song of one position with a looping square-wave sample as sample 1.
  explicit ModSong(std::string tag = "M.K.", int channels = 4);

  std::string title = "test song";
  std::string tag;
  int channels;
  std::vector<Sample> samples;  // up to 31
  std::vector<uint8_t> orders;  // the song's positions: pattern numbers
  uint8_t restart = 0x7F;

  // The cell, making the pattern (and those before it) when needed.
  Cell& At(int pattern, int row, int channel);
  // A note of sample 1 on channel 0 of each row of each pattern, so that every row sounds.
  ModSong& FillWithNotes();
  int PatternCount() const { return static_cast<int>(patterns_.size()); }

  // The file: header, as many patterns as the order list's highest entry needs, sample data.
  std::vector<uint8_t> Bytes() const;

 private:
  std::vector<std::vector<Cell>> patterns_;  // 64 rows by `channels` cells each
};

// The tag's bytes for a channel count written as ProTracker's successors name it: "M.K." for
// 4, "6CHN" for 1..9, "12CH" for 10 and up.
std::string TagForChannels(int channels);

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// A folder of its own under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // Writes bytes to a file in the folder and returns its path.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace modwriter
