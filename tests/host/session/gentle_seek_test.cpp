// Gentle however it is watched: the viewer seeks, pauses and steps in the strobe, and what is
// shown, read refresh after refresh as the viewer saw it (a seek's replay takes no time on the
// screen), keeps every second within the flash rules. A seek back leaves the flashes seen just
// before it in the stage's memory for a second, no longer: full flashes come back soon after.
// On the page's session and clock, with a song of our own whose strobe rows come every 60 ms.
// A recording from a position shows, gently, what a run started there shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/gentle/flash_analysis.h"
#include "host/record/outputs/png_frame_writer.h"
#include "host/record/record_session.h"
#include "host/runner/program_runner.h"
#include "music/kit_options.h"
#include "scenes/scenes.h"
#include "tests/host/session/page_clock.h"
#include "tests/support/mod_writer.h"

namespace {

using host::ViewerCommand;

// Quick up to the strobe, so that each seek's replay is short; the strobe's positions 3.84 s
// long, an odd row every 120 ms.
std::vector<uint8_t> StrobeSong() {
  modwriter::ModSong song;
  for (int position = 0; position <= kLastPosition; ++position) {
    song.orders.push_back(static_cast<uint8_t>(position));
    modwriter::Cell& first = song.At(position, 0, 1);
    first.effect = modwriter::kSpeedOrTempo;
    const bool strobe = position >= kPatternEndPosition && position < kLastPosition;
    first.param = strobe ? 3 : 1;
  }
  song.FillWithNotes();
  return song.Bytes();
}

// A viewer's key, once `after` refreshes have been shown since the one before took effect.
struct Press {
  int after;
  ViewerCommand command;
};

struct Case {
  std::string name;
  int start;
  std::vector<Press> presses;
  int shown_after;  // refreshes shown after the last press took effect
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

std::vector<Press> Repeated(int times, Press press) {
  return std::vector<Press>(static_cast<size_t>(times), press);
}

std::vector<Press> Joined(std::vector<std::vector<Press>> parts) {
  std::vector<Press> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const Case kCases[] = {
    {"RightFiveTimesHalfASecondApart", 17, Repeated(5, {35, ViewerCommand::kNext}), 140},
    {"LeftTwice", 20, {{105, ViewerCommand::kPrevious}, {0, ViewerCommand::kPrevious}}, 210},
    // Back and forth over the refreshes about a flash: each step is a change on the screen.
    {"PauseThenStepBackAndForth", 18,
     Joined({{{50, ViewerCommand::kTogglePause}},
             Repeated(3, {0, ViewerCommand::kStepForward}),
             Joined({Repeated(6, {0, ViewerCommand::kStepBack}),
                     Repeated(6, {0, ViewerCommand::kStepForward}),
                     Repeated(6, {0, ViewerCommand::kStepBack})}),
             {{0, ViewerCommand::kTogglePause}}}),
     140},
    {"StartThenLeft", 18, {{105, ViewerCommand::kPrevious}}, 210},
};

// What the viewer is shown, one refresh after another; and the keys pressed as it goes.
class Viewer final : public host::RefreshSink {
 public:
  Viewer(session_test::PageRun& page, const Case& c) : page_(page), case_(c) {
    page_.between_sleeps = [this] { Press(); };
  }

  void OnRefresh(const host::Refresh& r) override {
    if (r.mode != platform::kMode13h) return;
    const gentle::PaletteMeasures m = gentle::Measure(*r.dac);
    analysis.Add(static_cast<platform::Ticks>(analysis.refreshes()) * platform::kTicksPerRefresh,
                 r.pixels, m, r.tags.scene);
    double sum = 0;
    for (int p = 0; p < platform::kScreenBytes; ++p) sum += m.luminance[r.pixels[p]];
    white.push_back(sum / platform::kScreenBytes > 0.9);
    ++since_;
    if (next_ == case_.presses.size() && since_ >= case_.shown_after) page_.session.RequestStop();
  }

  gentle::FlashAnalysis analysis;
  std::vector<bool> white;          // a full white flash, as shown
  std::vector<size_t> back_landed;  // the first refresh shown after each seek back
  bool all_pressed() const { return next_ == case_.presses.size(); }

 private:
  // Between the program's sleeps, as the page's event loop takes keys.
  void Press() {
    const host::ViewerStatus status = page_.session.Status();
    if (status.arrivals != arrivals_) {  // the last press has taken effect
      arrivals_ = status.arrivals;
      waiting_ = false;
      since_ = 0;
      if (previous_back_) back_landed.push_back(analysis.refreshes());
      previous_back_ = false;
    }
    if (next_ == case_.presses.size()) return;
    const auto& press = case_.presses[next_];
    const bool seeks = press.command != ViewerCommand::kTogglePause;
    // A second Left while the first is on its way goes on from its target.
    const bool chained = waiting_ && press.after == 0 && press.command == ViewerCommand::kPrevious;
    if ((waiting_ && !chained) || since_ < press.after) return;
    page_.session.Command(press.command);
    ++next_;
    waiting_ = seeks;
    previous_back_ = press.command == ViewerCommand::kPrevious;
  }

  session_test::PageRun& page_;
  const Case& case_;
  size_t next_ = 0;
  uint32_t arrivals_ = 0;
  bool waiting_ = true;  // for the start's replay to arrive
  bool previous_back_ = false;
  int since_ = 0;
};

class GentleSeeks : public testing::TestWithParam<Case> {};

TEST_P(GentleSeeks, NoSecondShownFailsAndBeatsComeBack) {
  const Case& c = GetParam();
  modwriter::TempDir dir;
  host::SessionSettings settings;
  settings.gentle = true;
  settings.start = c.start;
  music::KitOptions kit;
  kit.sound = music::SoundChoice::kNone;
  kit.song_path = dir.Write("strobe.mod", StrobeSong());
  settings.kit = kit;
  session_test::PageRun page(settings);
  Viewer viewer(page, c);
  page.session.display().AddOutput(&viewer);
  page.session.Run();
  music::ConfigureKit({});

  ASSERT_TRUE(viewer.all_pressed());
  for (size_t k = 0; k < viewer.analysis.refreshes(); ++k) {
    ASSERT_FALSE(viewer.analysis.Fails(k)) << "shown refresh " << k << "\n"
                                           << gentle::Describe(viewer.analysis.Scenes());
  }
  // Within two seconds of a seek back, a full flash.
  for (const size_t landed : viewer.back_landed) {
    size_t k = landed;
    while (k < viewer.white.size() && k < landed + 140 && !viewer.white[k]) ++k;
    EXPECT_LT(k, landed + 140) << "no full flash within two seconds of refresh " << landed;
  }
}

INSTANTIATE_TEST_SUITE_P(Strobe, GentleSeeks, testing::ValuesIn(kCases),
                         [](const auto& tested) { return tested.param.name; });

// The screenshot key writes the refresh shown as a recording writes it: a run started in the
// strobe and a recording from there show the same, refresh by refresh, for two seconds.
TEST(GentleRecordingFromAPosition, ShowsWhatARunStartedThereShows) {
  constexpr int kStart = 18;
  constexpr int kRefreshes = 140;
  modwriter::TempDir dir;
  music::KitOptions kit;
  kit.sound = music::SoundChoice::kNone;
  kit.song_path = dir.Write("strobe.mod", StrobeSong());
  host::SessionSettings settings;
  settings.machine.virtual_time = true;
  settings.gentle = true;
  settings.start = kStart;
  settings.kit = kit;

  host::RecordJob job;
  job.path = (dir.Path() / "rec/").string();
  job.seconds = kRefreshes / 70.0;
  std::ostringstream errors;
  ASSERT_EQ(host::RunRecording(job, settings, kit, errors), 0) << errors.str();

  struct Shots final : host::RefreshSink {
    explicit Shots(host::Session& s) : session(s) {}
    void OnRefresh(const host::Refresh& r) override {
      numbers.push_back(r.number);
      pngs.push_back(host::EncodeRefreshPng(r.pixels, *r.dac));
      if (pngs.size() == static_cast<size_t>(kRefreshes)) session.RequestStop();
    }
    host::Session& session;
    std::vector<int64_t> numbers;
    std::vector<std::vector<uint8_t>> pngs;
  };
  host::ProgramRunner run(settings);
  Shots shots(run);
  run.display().AddOutput(&shots);
  run.Run();
  music::ConfigureKit({});

  ASSERT_EQ(shots.pngs.size(), static_cast<size_t>(kRefreshes));
  for (size_t k = 0; k < shots.pngs.size(); ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(shots.numbers[k]));
    std::ifstream in(dir.Path() / "rec" / name, std::ios::binary);
    const std::vector<uint8_t> recorded{std::istreambuf_iterator<char>(in), {}};
    ASSERT_TRUE(recorded == shots.pngs[k]) << "refresh " << shots.numbers[k];
  }
}

}  // namespace
