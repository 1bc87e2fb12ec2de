// The viewer's pieces that every output shares: what the status line says, the loudness the
// mute and volume keys set, where Left goes, and a replay gate that opens at a given refresh.
#include <gtest/gtest.h>

#include <vector>

#include "host/viewer/loudness.h"
#include "host/viewer/replay_gate.h"
#include "host/viewer/status_line.h"
#include "host/viewer/viewer_controls.h"

namespace {

using Clock = host::StatusLine::Clock;

TEST(StatusLine, SaysWhereWithTheSceneAndTheTimeWhilePausedOrJustAfterAKey) {
  const platform::Ticks length = platform::FromSeconds(207.5);
  host::ViewerStatus status;
  status.position = 12;
  status.row = 3;
  status.scene = "PlasmaScene2";
  status.elapsed = platform::FromSeconds(92.9);
  const Clock::time_point t0{};
  host::StatusLine line(host::ShowLength{length});
  EXPECT_FALSE(line.Update(status, t0)) << "nothing while it simply plays";
  EXPECT_EQ(line.text(), "");
  status.paused = true;
  EXPECT_TRUE(line.Update(status, t0));
  EXPECT_EQ(line.text(), "paused - position 12 row 3 - PlasmaScene2 - 1:32 / 3:27");
  status.paused = false;
  line.KeyPressed("volume 70%", t0);
  line.Update(status, t0 + std::chrono::milliseconds(500));
  EXPECT_EQ(line.text(), "position 12 row 3 - PlasmaScene2 - 1:32 / 3:27 - volume 70%");
  line.Update(status, t0 + host::StatusLine::kAfterSeek + std::chrono::milliseconds(1));
  EXPECT_EQ(line.text(), "") << "gone a moment after the key";

  // Without the length (the page's line), as it always was.
  host::StatusLine plain;
  status.paused = true;
  plain.Update(status, t0);
  EXPECT_EQ(plain.text(), "paused - position 12 row 3");

  // A song that starts over before the presentation's end plays on past its first pass: no
  // total that the time would pass.
  host::StatusLine looping(host::ShowLength{platform::FromSeconds(15.4), true});
  status.position = 2;
  status.row = 0;
  status.scene = "PlasmaScene1";
  status.elapsed = platform::FromSeconds(32.5);
  looping.Update(status, t0);
  EXPECT_EQ(looping.text(), "paused - position 2 row 0 - PlasmaScene1 - 0:32 / looping");
}

TEST(ViewerLoudness, StepsOfTenAndAMuteThatKeepsTheStep) {
  host::ViewerLoudness loudness;
  struct Step {
    void (host::ViewerLoudness::*key)();
    int percent;
    const char* text;
  };
  const Step steps[] = {
      {&host::ViewerLoudness::Down, 90, "volume 90%"},
      {&host::ViewerLoudness::ToggleMute, 0, "muted"},
      {&host::ViewerLoudness::ToggleMute, 90, "volume 90%"},
      {&host::ViewerLoudness::Up, 100, "volume 100%"},
      {&host::ViewerLoudness::Up, 100, "volume 100%"},
      {&host::ViewerLoudness::ToggleMute, 0, "muted"},
      {&host::ViewerLoudness::Down, 90, "volume 90%"},  // a volume key ends the mute
  };
  for (const Step& step : steps) {
    (loudness.*step.key)();
    EXPECT_EQ(loudness.Percent(), step.percent);
    EXPECT_EQ(loudness.Text(), step.text);
  }
  for (int i = 0; i < 12; ++i) loudness.Down();
  EXPECT_EQ(loudness.Percent(), 0);
  EXPECT_EQ(loudness.Text(), "volume 0%");
}

TEST(PreviousTarget, TheStartOfThisPositionWhenWellIntoIt) {
  EXPECT_EQ(host::PreviousTarget(5, 3.0), 5);
  EXPECT_EQ(host::PreviousTarget(5, 1.01), 5);
  EXPECT_EQ(host::PreviousTarget(5, 1.0), 4);
  EXPECT_EQ(host::PreviousTarget(5, 0.2), 4);
  EXPECT_EQ(host::PreviousTarget(0, 0.2), 0);
}

// What reaches the display chain from a run of refreshes 0, 1, 2, ...
struct Shown final : platform::FrameSink {
  void OnRefresh(const platform::Refresh& refresh) override { numbers.push_back(refresh.number); }
  std::vector<int64_t> numbers;
};

TEST(ReplayGate, AStepOpensAtItsRefresh) {
  Shown shown;
  int arrivals = 0;
  host::ReplayGate gate(
      shown, [](platform::Ticks) { return host::ReplayGate::SongPlace{}; }, [&] { ++arrivals; });
  gate.CloseUntilRefresh(3);
  for (int64_t n = 0; n < 6; ++n) gate.OnRefresh({n, n * 100, 0x13, nullptr, nullptr});
  EXPECT_EQ(shown.numbers, (std::vector<int64_t>{3, 4, 5}));
  EXPECT_EQ(arrivals, 1);
}

// A seek's gate opens at the target, past it, or where the song starts over short of it: by its
// position going back, or (a song of one position) by its loop count alone.
TEST(ReplayGate, OpensAtTheTargetOrWhereTheSongStartsOver) {
  using Place = host::ReplayGate::SongPlace;
  struct Case {
    const char* name;
    std::vector<Place> song;  // one refresh each
    int target;
    int64_t opens_at;  // -1: still closed
    bool fell_short;
  };
  const Case cases[] = {
      {"reached", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 2, 2, false},
      {"jumped over", {{0, 0}, {1, 0}, {3, 0}}, 2, 2, false},
      {"position goes back", {{0, 0}, {1, 0}, {0, 0}}, 2, 2, true},
      {"one position loops", {{0, 0}, {0, 0}, {0, 1}, {0, 1}}, 2, 2, true},
      {"not yet", {{0, 0}, {0, 0}, {1, 0}}, 2, -1, false},
  };
  for (const Case& c : cases) {
    Shown shown;
    size_t at = 0;
    host::ReplayGate gate(
        shown, [&](platform::Ticks) { return c.song[at]; }, [] {});
    gate.Close(c.target);
    for (at = 0; at < c.song.size(); ++at)
      gate.OnRefresh({static_cast<int64_t>(at), 0, 0x13, nullptr, nullptr});
    const int64_t opened_at = shown.numbers.empty() ? -1 : shown.numbers.front();
    EXPECT_EQ(opened_at, c.opens_at) << c.name;
    EXPECT_EQ(gate.fell_short(), c.fell_short) << c.name;
  }
}

TEST(StatusLine, SaysWhenASeekLandedWhereTheSongStartedOver) {
  host::ViewerStatus status;
  status.arrivals = 1;
  status.unreached = 2;
  host::StatusLine line;
  line.Update(status, Clock::time_point{});
  EXPECT_EQ(line.text(), "the song started over without reaching position 2 - position 0 row 0");
}

// The session as the controls see it: the commands it was given, where it stands.
struct FakeTarget final : host::ViewerTarget {
  void Command(host::ViewerCommand command) override { commands.push_back(command); }
  host::ViewerStatus Status() const override { return status; }
  std::string Note(host::ViewerCommand command) const override {
    return command == host::ViewerCommand::kMute ? "muted" : "";
  }
  std::vector<host::ViewerCommand> commands;
  host::ViewerStatus status;
};

// What a key does, the same for every output: a command goes to the session and the line says
// what it did; the screenshot is of the refresh shown, and nothing before the first; full
// screen is the output's own.
TEST(ViewerControls, ActsOnAKeyAsEveryOutputDoes) {
  FakeTarget session;
  session.status.position = 3;
  std::vector<int64_t> shot;
  host::ViewerControls controls(session, {std::nullopt, [&](const host::Frame& frame) {
                                            shot.push_back(frame.number);
                                            return std::string("wrote it");
                                          }});
  const Clock::time_point t0{};
  controls.Act(host::ViewerCommand::kMute, nullptr, t0);
  EXPECT_EQ(session.commands, std::vector{host::ViewerCommand::kMute});
  controls.Update(t0);
  EXPECT_EQ(controls.text(), "position 3 row 0 - muted");

  host::Frame before_any;  // number -1: nothing shown yet
  controls.Act(host::ViewerCommand::kScreenshot, &before_any, t0);
  controls.Act(host::ViewerCommand::kScreenshot, nullptr, t0);
  EXPECT_TRUE(shot.empty());
  host::Frame shown;
  shown.number = 77;
  controls.Act(host::ViewerCommand::kScreenshot, &shown, t0);
  EXPECT_EQ(shot, std::vector<int64_t>{77});
  controls.Update(t0);
  EXPECT_EQ(controls.text(), "position 3 row 0 - wrote it");

  controls.Act(host::ViewerCommand::kFullScreen, &shown, t0);
  EXPECT_EQ(session.commands.size(), 1u)
      << "neither the screenshot nor full screen is the session's";
}

}  // namespace
