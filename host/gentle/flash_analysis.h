#pragma once
// Counts the flashes of a run of refreshes by the rules (general and red), and tells per scene
// the most flashes in any one second and the seconds that fail.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/gentle/change_counter.h"
#include "host/gentle/colour_measures.h"
#include "host/gentle/swing_tracker.h"

namespace gentle {

// The picture the analysis looks at: 320 x 200 indices, every pixel the same share of the 4:3
// picture as shown.
inline constexpr int kPicturePixels = 320 * 200;

struct SceneFlashes {
  std::string scene;
  int refreshes = 0;
  int most_changes = 0;  // general: the most changes counted in any one second
  int most_red_changes = 0;
  std::vector<int> failing_seconds;  // whole seconds from the first refresh, ascending
};

// Both measures' swings and changes, as one stream of refreshes moves them on.
class FlashCounters {
 public:
  FlashCounters();
  SwingTracker luminance_swings;
  SwingTracker red_swings;
  ChangeCounter luminance_changes;
  ChangeCounter red_changes;
};

class FlashAnalysis {
 public:
  // `indices` of refresh after refresh, in order, with the measures of its palette.
  void Add(platform::Ticks time, const uint8_t* indices, const PaletteMeasures& measures,
           std::string_view scene);

  std::vector<SceneFlashes> Scenes() const;
  size_t refreshes() const { return refreshes_.size(); }
  // Whether refresh `k` (counted from 0 in the order added) lies within a stretch of less than
  // a second that holds more changes than the rules allow.
  bool Fails(size_t k) const { return refreshes_[k].fails; }
  // For each refresh, whether the whole second it falls in (counted from the first refresh)
  // holds a refresh that fails.
  std::vector<bool> InFailingSeconds() const;
  // The changes counted at refresh `k`: general and red.
  Way LuminanceChange(size_t k) const { return refreshes_[k].luminance; }
  Way RedChange(size_t k) const { return refreshes_[k].red; }

 private:
  struct Counted {
    platform::Ticks time;
    size_t refresh;
  };
  struct Seen {
    platform::Ticks time;
    size_t scene;
    Way luminance = Way::kNone;
    Way red = Way::kNone;
    bool fails = false;
  };
  // Notes a change counted at the newest refresh; returns the changes in the second before.
  int Note(std::vector<Counted>& counted);

  FlashCounters counters_;
  std::vector<Counted> luminance_counted_, red_counted_;
  std::vector<Seen> refreshes_;
  std::vector<SceneFlashes> scenes_;
};

// Writes the analysis as text: a line per scene, then the whole run.
std::string Describe(const std::vector<SceneFlashes>& scenes);

}  // namespace gentle
