// Unpaced in virtual time, as a recording with --fps 0 runs: each frame costs its writes to
// video memory at the bus rate, so a refresh shows what a period PC had drawn by then, and the
// block moves look as in a paced run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/driver.h"
#include "tests/harness/virtual_pc.h"

namespace {

// What a refresh showed, and how many frames the program had finished by then.
struct Seen {
  std::string scene;
  uint16_t position;
  int64_t frames;
  size_t picture;  // a hash of the 64,000 indices
};

class Watcher final : public host::RefreshSink {
 public:
  explicit Watcher(const int64_t& frames) : frames_(frames) {}
  void OnRefresh(const host::Refresh& r) override {
    const std::string_view pixels(reinterpret_cast<const char*>(r.pixels), platform::kScreenBytes);
    seen.push_back({r.tags.scene, r.tags.position, frames_, std::hash<std::string_view>{}(pixels)});
  }
  std::vector<Seen> seen;

 private:
  const int64_t& frames_;
};

// The whole presentation on the scripted song, paced (one frame a refresh) or unpaced.
std::vector<Seen> WholeRun(bool unpaced) {
  int64_t frames = 0;
  testing_pc::VirtualPcOptions options;
  if (unpaced) options.frames_per_second = 0.0;
  options.frame_writes = [&frames] {
    ++frames;
    return RunningFrameWrites();
  };
  testing_pc::VirtualPc pc(options);
  Watcher watcher(frames);
  pc.display().AddOutput(&watcher);
  pc.UseSong(testing_pc::WholeSong());
  EXPECT_EQ(pc.RunProgram(DemoProgram), 0);
  return std::move(watcher.seen);
}

class UnpacedRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    paced_ = new std::vector<Seen>(WholeRun(false));
    unpaced_ = new std::vector<Seen>(WholeRun(true));
  }
  static void TearDownTestSuite() {
    delete paced_;
    delete unpaced_;
  }
  static std::vector<Seen> Of(const std::vector<Seen>& run, const std::string& scene) {
    std::vector<Seen> of;
    std::copy_if(run.begin(), run.end(), std::back_inserter(of),
                 [&](const Seen& s) { return s.scene == scene; });
    return of;
  }
  static std::vector<Seen>* paced_;
  static std::vector<Seen>* unpaced_;
};
std::vector<Seen>* UnpacedRun::paced_ = nullptr;
std::vector<Seen>* UnpacedRun::unpaced_ = nullptr;

// A plasma's 16 KB of dots take 2 ms at 8 MB/s, seven or eight to a refresh; the flag and the
// products write the whole screen, 8 ms, one or two to a refresh.
TEST_F(UnpacedRun, EachRefreshShowsAFrameAsManyFramesOnAsAPeriodPcDrewMeanwhile) {
  struct Case {
    const char* scene;
    uint16_t frames_until;  // the position at which the scene's frames end
    int64_t fewest, most;
  };
  for (const Case& c :
       {Case{"PlasmaScene1", 4, 7, 8}, Case{"FlagScene", 12, 1, 2}, Case{"PlasmaScene2", 14, 7, 8},
        Case{"PlasmaScene3", 16, 7, 8}, Case{"PatternScene", 17, 1, 2}}) {
    SCOPED_TRACE(c.scene);
    const std::vector<Seen> scene = Of(*unpaced_, c.scene);
    ASSERT_GT(scene.size(), 100u);
    // From the refresh after the scene's first frame, when what comes before it is done.
    size_t i = 1;
    while (i < scene.size() && scene[i - 1].frames == scene.front().frames) ++i;
    std::map<int64_t, int> advances;
    for (; i < scene.size() && scene[i].position < c.frames_until; ++i)
      ++advances[scene[i].frames - scene[i - 1].frames];
    ASSERT_FALSE(advances.empty());
    EXPECT_GE(advances.begin()->first, c.fewest);
    EXPECT_LE(advances.rbegin()->first, c.most);
  }
}

TEST_F(UnpacedRun, SlideAndMeltsLookAsInAPacedRun) {
  // The interlude draws pictures and moves blocks only: the same pictures, refresh for refresh.
  const std::vector<Seen> paced = Of(*paced_, "InterludeScene");
  const std::vector<Seen> unpaced = Of(*unpaced_, "InterludeScene");
  // Counted from its end: the unpaced one may begin a refresh sooner, its plasma having seen the
  // song's position within a refresh, where the paced one sees it after the next.
  ASSERT_GT(paced.size(), 100u);
  ASSERT_GE(unpaced.size(), paced.size());
  ASSERT_LE(unpaced.size(), paced.size() + 1);
  EXPECT_TRUE(std::equal(paced.rbegin(), paced.rend(), unpaced.rbegin(),
                         [](const Seen& a, const Seen& b) { return a.picture == b.picture; }));

  // The closing melt pulls down whichever products frame was last: it takes as many refreshes.
  const std::vector<uint8_t> black(platform::kScreenBytes, 0);
  const size_t all_black = std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(black.data()), black.size()));
  auto melt_refreshes = [&](const std::vector<Seen>& run) {
    const std::vector<Seen> scene = Of(run, "PatternScene");
    auto start =
        std::find_if(scene.begin(), scene.end(), [](const Seen& s) { return s.position >= 17; });
    auto end =
        std::find_if(start, scene.end(), [&](const Seen& s) { return s.picture == all_black; });
    EXPECT_NE(end, scene.end()) << "the melt ends in black";
    return static_cast<int>(end - start);
  };
  const int paced_melt = melt_refreshes(*paced_);
  EXPECT_NEAR(paced_melt, 57, 1) << "6.4 MB at 8 MB/s";
  EXPECT_NEAR(melt_refreshes(*unpaced_), paced_melt, 1);
}

// Each scene's figure is what one of its frames writes, seen on a screen filled with a value
// before each frame (a byte written with that very value is missed now and then).
TEST(FrameWrites, EachFigureIsWhatAFrameOfItsSceneWrites) {
  constexpr uint8_t kFill = 0x77;
  std::map<std::string, size_t> most;
  std::string last_step;
  uint8_t* memory = nullptr;
  testing_pc::VirtualPcOptions options;
  options.frames_per_second = 0.0;
  options.frame_writes = [&] {
    const std::string step = RunningStepName();
    if (step == last_step) {
      const auto written = static_cast<size_t>(std::count_if(
          memory, memory + platform::kVideoMemoryBytes, [](uint8_t v) { return v != kFill; }));
      most[step] = std::max(most[step], written);
    }
    last_step = step;
    std::memset(memory, kFill, platform::kVideoMemoryBytes);
    return FrameWritesOf(step.c_str());
  };
  testing_pc::VirtualPc pc(options);
  memory = pc.machine().VideoMemory();
  pc.UseSong(testing_pc::WholeSong());
  ASSERT_EQ(pc.RunProgram(DemoProgram), 0);
  ASSERT_EQ(most.size(), 5u) << "five scenes draw frames";
  for (const auto& [step, written] : most) {
    EXPECT_LE(written, FrameWritesOf(step.c_str())) << step;
    EXPECT_GE(written, FrameWritesOf(step.c_str()) * 99 / 100) << step;
  }
}

}  // namespace
