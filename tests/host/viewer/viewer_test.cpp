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
  host::StatusLine line(length);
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
      shown, [](platform::Ticks) { return 0; }, [&] { ++arrivals; });
  gate.CloseUntilRefresh(3);
  for (int64_t n = 0; n < 6; ++n) gate.OnRefresh({n, n * 100, 0x13, nullptr, nullptr});
  EXPECT_EQ(shown.numbers, (std::vector<int64_t>{3, 4, 5}));
  EXPECT_EQ(arrivals, 1);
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
