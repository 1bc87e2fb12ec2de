#include "host/gentle/flash_analysis.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "host/gentle/flash_rules.h"

namespace gentle {

FlashCounters::FlashCounters()
    : luminance_swings(kPicturePixels, kLuminanceSwing, kDarkerBelow),
      red_swings(kPicturePixels, kRedSwing) {}

int FlashAnalysis::Note(std::vector<Counted>& counted) {
  const size_t newest = refreshes_.size() - 1;
  const platform::Ticks now = refreshes_[newest].time;
  counted.push_back({now, newest});
  int in_second = 0;
  for (auto it = counted.rbegin();
       it != counted.rend() && now - it->time < platform::kTicksPerSecond; ++it) {
    ++in_second;
  }
  if (in_second > kMostChangesPerSecond) {
    // The change that many before this one starts a second with one change too many.
    const size_t first = counted[counted.size() - 1 - kMostChangesPerSecond].refresh;
    for (size_t k = first; k <= newest; ++k) refreshes_[k].fails = true;
  }
  return in_second;
}

void FlashAnalysis::Add(platform::Ticks time, const uint8_t* indices,
                        const PaletteMeasures& measures, std::string_view scene) {
  size_t scene_index = 0;
  while (scene_index < scenes_.size() && scenes_[scene_index].scene != scene) ++scene_index;
  if (scene_index == scenes_.size()) {
    scenes_.emplace_back();
    scenes_.back().scene = scene;
  }
  SceneFlashes& flashes = scenes_[scene_index];
  ++flashes.refreshes;
  refreshes_.push_back({time, scene_index});

  const Shares light = counters_.luminance_swings.Show(indices, measures.luminance.data());
  const Way light_way = counters_.luminance_changes.Counts(light);
  if (light_way != Way::kNone) {
    counters_.luminance_changes.Count(light_way, time);
    refreshes_.back().luminance = light_way;
    flashes.most_changes = std::max(flashes.most_changes, Note(luminance_counted_));
  }
  const Shares red = counters_.red_swings.Show(indices, measures.red.data());
  const Way red_way = counters_.red_changes.Counts(red);
  if (red_way != Way::kNone) {
    counters_.red_changes.Count(red_way, time);
    refreshes_.back().red = red_way;
    flashes.most_red_changes = std::max(flashes.most_red_changes, Note(red_counted_));
  }
}

std::vector<SceneFlashes> FlashAnalysis::Scenes() const {
  std::vector<SceneFlashes> scenes = scenes_;
  if (refreshes_.empty()) return scenes;
  const platform::Ticks start = refreshes_.front().time;
  std::vector<std::set<int>> seconds(scenes.size());
  for (const Seen& seen : refreshes_) {
    if (seen.fails) {
      seconds[seen.scene].insert(static_cast<int>((seen.time - start) / platform::kTicksPerSecond));
    }
  }
  for (size_t i = 0; i < scenes.size(); ++i) {
    scenes[i].failing_seconds.assign(seconds[i].begin(), seconds[i].end());
  }
  return scenes;
}

std::vector<bool> FlashAnalysis::InFailingSeconds() const {
  std::vector<bool> in(refreshes_.size(), false);
  if (refreshes_.empty()) return in;
  const platform::Ticks start = refreshes_.front().time;
  const auto second = [start](const Seen& s) {
    return (s.time - start) / platform::kTicksPerSecond;
  };
  std::set<platform::Ticks> failing;
  for (const Seen& s : refreshes_) {
    if (s.fails) failing.insert(second(s));
  }
  for (size_t k = 0; k < refreshes_.size(); ++k) in[k] = failing.contains(second(refreshes_[k]));
  return in;
}

namespace {

// 3, 5-9, 12 for {3, 5, 6, 7, 8, 9, 12}.
std::string Ranges(const std::vector<int>& seconds) {
  std::string text;
  for (size_t i = 0; i < seconds.size();) {
    size_t j = i;
    while (j + 1 < seconds.size() && seconds[j + 1] == seconds[j] + 1) ++j;
    char range[32];
    if (j > i) {
      std::snprintf(range, sizeof range, "%s%d-%d", text.empty() ? "" : ", ", seconds[i],
                    seconds[j]);
    } else {
      std::snprintf(range, sizeof range, "%s%d", text.empty() ? "" : ", ", seconds[i]);
    }
    text.append(range);
    i = j + 1;
  }
  return text.empty() ? "none" : text;
}

std::string Flashes(int changes) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", changes / 2.0);
  return text;
}

}  // namespace

std::string Describe(const std::vector<SceneFlashes>& scenes) {
  std::string text =
      "scene            refreshes  most flashes in a second (red)  seconds that fail\n";
  std::set<int> all;
  for (const SceneFlashes& s : scenes) {
    char line[128];
    std::snprintf(line, sizeof line, "%-16s %9d  %12s (%s) %12zu: ", s.scene.c_str(), s.refreshes,
                  Flashes(s.most_changes).c_str(), Flashes(s.most_red_changes).c_str(),
                  s.failing_seconds.size());
    text.append(line).append(Ranges(s.failing_seconds)).append("\n");
    all.insert(s.failing_seconds.begin(), s.failing_seconds.end());
  }
  char total[64];
  std::snprintf(total, sizeof total, "seconds that fail in all: %zu\n", all.size());
  text.append(total);
  return text;
}

}  // namespace gentle
