#pragma once
// Counts the flashes of a run of refreshes by the rules (general and red), read two ways: over
// patches, as the eye sees fine detail (the reading that matters), and pixel by pixel (which a
// picture must pass too). Tells per scene the most flashes in any one second and the seconds
// that fail.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/gentle/flash_reading.h"

namespace gentle {

// What one way of reading found in a scene.
struct ReadFlashes {
  int most_changes = 0;  // general: the most changes counted in any one second
  int most_red_changes = 0;
  std::vector<int> failing_seconds;  // whole seconds from the first refresh, ascending
};

struct SceneFlashes {
  std::string scene;
  int refreshes = 0;
  ReadFlashes patches;
  ReadFlashes pixels;
  std::vector<int> failing_seconds;  // by either reading
};

class FlashAnalysis {
 public:
  // `indices` of refresh after refresh, in order, with the measures of its palette.
  void Add(platform::Ticks time, const uint8_t* indices, const PaletteMeasures& measures,
           std::string_view scene);

  std::vector<SceneFlashes> Scenes() const;
  size_t refreshes() const { return refreshes_.size(); }
  // Whether refresh `k` (counted from 0 in the order added) lies within a stretch of less than
  // a second that holds more changes than the rules allow, by either reading.
  bool Fails(size_t k) const { return refreshes_[k].fails[0] || refreshes_[k].fails[1]; }
  // For each refresh, whether the whole second it falls in (counted from the first refresh)
  // holds a refresh that fails.
  std::vector<bool> InFailingSeconds() const;
  // The changes counted at refresh `k` by one reading.
  Changes Change(size_t k, ReadingKind kind, Measured measured) const {
    return refreshes_[k].ways[Index(kind, measured)];
  }

 private:
  struct Counted {
    platform::Ticks time;
    size_t refresh;
  };
  struct Seen {
    platform::Ticks time;
    size_t scene;
    std::array<Changes, 4> ways{};
    std::array<bool, 2> fails{};  // patches, pixels
  };
  static size_t Index(ReadingKind kind, Measured measured) {
    return (kind == ReadingKind::kPerPixel ? 2 : 0) + (measured == Measured::kRed ? 1 : 0);
  }
  // Notes `n` changes counted at the newest refresh by reading `r`; returns the changes in the
  // second before.
  int Note(size_t r, int n);

  FlashReadings readings_;
  std::array<std::vector<Counted>, 4> counted_;
  std::vector<Seen> refreshes_;
  std::vector<SceneFlashes> scenes_;
};

// Writes the analysis as text: a line per scene, then the whole run.
std::string Describe(const std::vector<SceneFlashes>& scenes);
// The seconds that fail in all, by both readings and by each.
struct FailingCount {
  size_t either = 0, patches = 0, pixels = 0;
};
FailingCount CountFailing(const std::vector<SceneFlashes>& scenes);

}  // namespace gentle
