#include "host/gentle/flash_analysis.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "host/gentle/flash_rules.h"

namespace gentle {

int FlashAnalysis::Note(size_t r, int n) {
  std::vector<Counted>& counted = counted_[r];
  const size_t newest = refreshes_.size() - 1;
  const platform::Ticks now = refreshes_[newest].time;
  for (int i = 0; i < n; ++i) counted.push_back({now, newest});
  int in_second = 0;
  for (auto it = counted.rbegin();
       it != counted.rend() && now - it->time < platform::kTicksPerSecond; ++it) {
    ++in_second;
  }
  if (in_second > kMostChangesPerSecond) {
    // The change that many before this one starts a second with one change too many.
    const size_t first = counted[counted.size() - 1 - kMostChangesPerSecond].refresh;
    const size_t kind = r < 2 ? 0 : 1;
    for (size_t k = first; k <= newest; ++k) refreshes_[k].fails[kind] = true;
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

  for (size_t r = 0; r < readings_.all().size(); ++r) {
    FlashReading& reading = readings_.all()[r];
    const Changes counted = reading.Show(indices, measures, time);
    if (counted.count() == 0) continue;
    refreshes_.back().ways[r] = counted;
    ReadFlashes& read =
        reading.kind() == ReadingKind::kOverPatches ? flashes.patches : flashes.pixels;
    int& most =
        reading.measured() == Measured::kLuminance ? read.most_changes : read.most_red_changes;
    most = std::max(most, Note(r, counted.count()));
  }
}

std::vector<SceneFlashes> FlashAnalysis::Scenes() const {
  std::vector<SceneFlashes> scenes = scenes_;
  if (refreshes_.empty()) return scenes;
  const platform::Ticks start = refreshes_.front().time;
  std::vector<std::array<std::set<int>, 2>> seconds(scenes.size());
  for (const Seen& seen : refreshes_) {
    const int second = static_cast<int>((seen.time - start) / platform::kTicksPerSecond);
    for (size_t kind = 0; kind < 2; ++kind) {
      if (seen.fails[kind]) seconds[seen.scene][kind].insert(second);
    }
  }
  for (size_t i = 0; i < scenes.size(); ++i) {
    const auto& [patches, pixels] = seconds[i];
    scenes[i].patches.failing_seconds.assign(patches.begin(), patches.end());
    scenes[i].pixels.failing_seconds.assign(pixels.begin(), pixels.end());
    std::set<int> either = patches;
    either.insert(pixels.begin(), pixels.end());
    scenes[i].failing_seconds.assign(either.begin(), either.end());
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
  for (size_t k = 0; k < refreshes_.size(); ++k) {
    if (Fails(k)) failing.insert(second(refreshes_[k]));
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

std::string Flashes(const ReadFlashes& read) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f (%.1f)", read.most_changes / 2.0,
                read.most_red_changes / 2.0);
  return text;
}

}  // namespace

FailingCount CountFailing(const std::vector<SceneFlashes>& scenes) {
  std::set<int> either, patches, pixels;
  for (const SceneFlashes& s : scenes) {
    either.insert(s.failing_seconds.begin(), s.failing_seconds.end());
    patches.insert(s.patches.failing_seconds.begin(), s.patches.failing_seconds.end());
    pixels.insert(s.pixels.failing_seconds.begin(), s.pixels.failing_seconds.end());
  }
  return {either.size(), patches.size(), pixels.size()};
}

std::string Describe(const std::vector<SceneFlashes>& scenes) {
  std::string text =
      "                            most flashes in a second (red)\n"
      "scene            refreshes    over patches  pixel by pixel  seconds that fail\n";
  for (const SceneFlashes& s : scenes) {
    char line[160];
    std::snprintf(line, sizeof line, "%-16s %9d  %14s  %14s %6zu: ", s.scene.c_str(), s.refreshes,
                  Flashes(s.patches).c_str(), Flashes(s.pixels).c_str(), s.failing_seconds.size());
    text.append(line).append(Ranges(s.failing_seconds)).append("\n");
  }
  const FailingCount n = CountFailing(scenes);
  char total[128];
  std::snprintf(total, sizeof total,
                "seconds that fail in all: %zu (over patches %zu, pixel by pixel %zu)\n", n.either,
                n.patches, n.pixels);
  text.append(total);
  return text;
}

}  // namespace gentle
