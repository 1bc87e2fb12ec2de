// The machine's speed: frame pacing, the video bus, switching it off, pausing it and a replay
// that goes on in real time; its displays.
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using platform::kTicksPerRefresh;
using platform::Machine;
using platform::MachineConfig;

struct Counter final : platform::FrameSink {
  std::vector<platform::Ticks> times;
  std::vector<uint8_t> first_byte;
  void OnRefresh(const platform::Refresh& r) override {
    times.push_back(r.time);
    first_byte.push_back(r.pixels[0]);
  }
};

MachineConfig Virtual(std::optional<double> fps = std::nullopt) {
  MachineConfig c;
  c.virtual_time = true;
  c.frames_per_second = fps;
  return c;
}

// A host's clock for a viewer's run that sleeps at once to where it is asked.
struct SleepingClock final : platform::Clock {
  explicit SleepingClock(platform::Ticks from) : now(from) {}
  platform::Ticks Now() const override { return now; }
  void Spend(platform::Ticks) override {}
  void SleepUntil(platform::Ticks t) override { now = std::max(now, t); }
  void Interrupt() override {}
  bool IsVirtual() const override { return false; }
  platform::Ticks now;
};

TEST(FramePacing, ByDefaultEachFrameIsSampledByExactlyOneRefresh) {
  Machine m(Virtual());
  Counter sink;
  m.AddSink(&sink);
  for (int frame = 1; frame <= 10; ++frame) {
    m.VideoMemory()[0] = static_cast<uint8_t>(frame);
    m.FrameDone();
  }
  EXPECT_EQ(sink.first_byte, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// A machine at the host's display rate (60 Hz): refreshes that far apart, each drawn frame
// sampled once, and the retrace bit on for the first two lines of each.
TEST(FramePacing, ARefreshOfTheHostsLengthPacesFramesAndTheRetrace) {
  MachineConfig config = Virtual();
  config.ticks_per_refresh = platform::kTicksPerSecond / 60;
  Machine m(config);
  EXPECT_EQ(m.RefreshTicks(), platform::kTicksPerSecond / 60);
  Counter sink;
  m.AddSink(&sink);
  for (int frame = 1; frame <= 60; ++frame) {
    m.VideoMemory()[0] = static_cast<uint8_t>(frame);
    m.FrameDone();
  }
  ASSERT_EQ(sink.times.size(), 60u);
  EXPECT_EQ(sink.first_byte.back(), 60);
  for (size_t i = 1; i < sink.times.size(); ++i)
    EXPECT_EQ(sink.times[i] - sink.times[i - 1], platform::kTicksPerSecond / 60);
  m.WaitUntil(config.ticks_per_refresh * 70 + platform::kRetraceTicks / 2);
  EXPECT_NE(m.In(platform::kInputStatusPort) & platform::kRetraceBit, 0);
  m.WaitUntil(config.ticks_per_refresh * 70 + 3 * platform::kRetraceTicks);
  EXPECT_EQ(m.In(platform::kInputStatusPort) & platform::kRetraceBit, 0);
}

TEST(FramePacing, FramesPerSecondSetsHowManyRefreshesEachFrameStaysOnScreen) {
  struct Case {
    double fps;
    int frames;
    int64_t refreshes_min, refreshes_max;
  };
  for (const Case& c : {Case{35.043, 70, 139, 141}, Case{140.172, 140, 69, 71}}) {
    Machine m(Virtual(c.fps));
    Counter sink;
    m.AddSink(&sink);
    for (int i = 0; i < c.frames; ++i) m.FrameDone();
    EXPECT_GE(m.RefreshesSampled(), c.refreshes_min) << c.fps;
    EXPECT_LE(m.RefreshesSampled(), c.refreshes_max) << c.fps;
  }
}

// Unpaced a frame takes what its writes to video memory take at the bus rate, after the access
// that marks its end: in virtual time, and in a viewer's run, which is the same run paced.
TEST(FramePacing, ZeroIsUnpacedAndAVirtualFrameCostsItsWritesAtTheBusRate) {
  struct Case {
    size_t writes;
    platform::Ticks per_frame;
  };
  for (const Case& c : {Case{16000, platform::kAccessCost + 50'350},      // 2 ms at 8 MB/s
                        Case{64000, platform::kAccessCost + 201'400}}) {  // 8 ms
    MachineConfig config = Virtual(0.0);
    config.frame_writes = [&c] { return c.writes; };
    Machine m(config);
    for (int i = 0; i < 1000; ++i) m.FrameDone();
    EXPECT_EQ(m.Now(), 1000 * c.per_frame) << c.writes;
  }
  Machine without_figure(Virtual(0.0));
  for (int i = 0; i < 1000; ++i) without_figure.FrameDone();
  EXPECT_EQ(without_figure.Now(), 1000 * platform::kAccessCost);

  MachineConfig real;
  real.frames_per_second = 0.0;
  int asked = 0;
  real.frame_writes = [&asked] { return ++asked, size_t{64000}; };
  real.clock = [](platform::Ticks from) { return std::make_unique<SleepingClock>(from); };
  Machine m(real);
  for (int i = 0; i < 1000; ++i) m.FrameDone();
  EXPECT_EQ(asked, 1000);
  EXPECT_EQ(m.Now(), 1000 * (platform::kAccessCost + 201'400));
}

TEST(VideoBus, AMoveTakesItsBytesAtTheBusRateAndLandsAtItsEnd) {
  Machine m(Virtual());
  Counter sink;
  m.AddSink(&sink);
  std::vector<uint8_t> block(40000, 5);
  const platform::Ticks start = m.Now();
  m.BusMove(m.VideoMemory(), block.data(), block.size());  // 5 ms at 8 MB/s
  EXPECT_NEAR(static_cast<double>(m.Now() - start), 0.005 * platform::kTicksPerSecond, 30);
  EXPECT_EQ(m.VideoMemory()[0], 5);
  ASSERT_EQ(sink.first_byte, std::vector<uint8_t>{0}) << "the refresh during the move shows before";
  // 79 such moves back to back take 79 times as long, whatever each access costs.
  const platform::Ticks before = m.Now();
  for (int i = 0; i < 79; ++i) m.BusMove(m.VideoMemory(), block.data(), block.size());
  EXPECT_NEAR(platform::ToSeconds(m.Now() - before), 0.395, 0.0001);
}

TEST(Heap, GivesBlocksUntilItIsFullAndTakesThemBack) {
  platform::Heap heap(100000);
  uint8_t* a = heap.Allocate(64000);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(heap.Allocate(64000), nullptr);
  heap.Release(a, 64000);
  EXPECT_EQ(heap.Used(), 0u);
  uint8_t* b = heap.Allocate(64000);
  EXPECT_NE(b, nullptr);
  heap.Release(b, 64000);
}

TEST(PowerOff, StopsTheProgramAtItsNextHardwareAccess) {
  Machine m(Virtual());
  m.Access();
  m.PowerOff();
  EXPECT_THROW(m.Access(), platform::SwitchedOff);
  EXPECT_THROW(m.WaitUntil(m.Now() + kTicksPerRefresh), platform::SwitchedOff);
}

TEST(Sinks, OneAddedTwiceIsCalledOnceAndOneRemovedNoMore) {
  Machine m(Virtual());
  Counter kept, removed;
  m.AddSink(&kept);
  m.AddSink(&removed);
  m.AddSink(&kept);
  m.WaitUntil(platform::Machine::RefreshStart(2));
  m.RemoveSink(&removed);
  m.WaitUntil(platform::Machine::RefreshStart(4));
  EXPECT_EQ(kept.times.size(), 5u);
  EXPECT_EQ(removed.times.size(), 3u);
}

TEST(CurrentMachineDeathTest, WithNoneInstalledEndsTheProcessWithAMessage) {
  EXPECT_DEATH(platform::CurrentMachine(), "no machine installed");
}

TEST(RealClock, ASleepEndsAtOnceWhenInterrupted) {
  platform::RealClock clock;
  clock.Interrupt();
  clock.SleepUntil(clock.Now() + 3600 * platform::kTicksPerSecond);  // returns at once
  EXPECT_LT(clock.Now(), platform::kTicksPerSecond);
}

TEST(Pause, TheProgramWaitsAtItsNextAccessUntilResumedOrSwitchedOff) {
  for (const bool resume : {true, false}) {
    Machine m(Virtual());
    m.Pause();
    std::atomic<bool> went_on{false}, switched_off{false};
    std::thread program([&] {
      try {
        m.Access();
        went_on = true;
      } catch (const platform::SwitchedOff&) {
        switched_off = true;
      }
    });
    if (resume) {
      m.Resume();
    } else {
      m.PowerOff();
    }
    program.join();  // a machine left waiting would hang here
    EXPECT_EQ(went_on, resume);
    EXPECT_EQ(switched_off, !resume);
  }
}

TEST(RealClock, StandsStillWhilePausedAndGoesOnFromThere) {
  platform::RealClock clock(5 * platform::kTicksPerSecond);
  EXPECT_GE(clock.Now(), 5 * platform::kTicksPerSecond);
  clock.Pause();
  const platform::Ticks paused_at = clock.Now();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(clock.Now(), paused_at);
  clock.Resume();
  // On from where it stood, not from where the host's clock is now.
  EXPECT_LT(clock.Now() - paused_at, platform::FromSeconds(0.015));
}

TEST(Replay, RunsInVirtualTimeUntilToldThenGoesOnInRealTimeFromThere) {
  MachineConfig config;
  config.replaying = true;
  Machine m(config);
  EXPECT_TRUE(m.IsVirtual());
  EXPECT_TRUE(m.Replaying());
  m.WaitUntil(3600 * platform::kTicksPerSecond);  // an hour of virtual time, at once
  m.GoRealTime();
  EXPECT_FALSE(m.IsVirtual());
  EXPECT_FALSE(m.Replaying());
  EXPECT_GE(m.Now(), 3600 * platform::kTicksPerSecond);
  EXPECT_LT(m.Now(), 3601 * platform::kTicksPerSecond);
}

// A host's own clock (the browser's): a stand-in that only moves when told, and tells when it
// was made from where and whether it was interrupted.
struct HostClock final : platform::Clock {
  explicit HostClock(platform::Ticks from) : now(from) {}
  platform::Ticks Now() const override { return now; }
  void Spend(platform::Ticks) override {}
  void SleepUntil(platform::Ticks t) override { now = std::max(now, t); }
  void Interrupt() override { interrupted = true; }
  bool IsVirtual() const override { return false; }
  platform::Ticks now;
  bool interrupted = false;
};

TEST(Replay, WithTheHostsClockMakesItWhereTheReplayStandsAndItIsSwitchedOffWithTheMachine) {
  struct Case {
    const char* name;
    bool replaying;
    std::vector<platform::Ticks> made_from;  // the clocks made, from where, by the end
  };
  const platform::Ticks replayed = 90 * platform::kTicksPerSecond;
  for (const Case& c :
       {Case{"from the start", false, {0}}, Case{"after a replay", true, {replayed}}}) {
    SCOPED_TRACE(c.name);
    std::vector<platform::Ticks> made_from;
    HostClock* clock = nullptr;
    MachineConfig config;
    config.replaying = c.replaying;
    config.clock = [&](platform::Ticks from) {
      made_from.push_back(from);
      auto made = std::make_unique<HostClock>(from);
      clock = made.get();
      return made;
    };
    Machine m(config);
    EXPECT_EQ(m.IsVirtual(), c.replaying);
    if (c.replaying) {
      EXPECT_TRUE(made_from.empty()) << "no host clock while replaying";
      m.WaitUntil(replayed);
    }
    m.GoRealTime();
    EXPECT_EQ(made_from, c.made_from);
    EXPECT_FALSE(m.IsVirtual());
    ASSERT_NE(clock, nullptr);
    clock->now += kTicksPerRefresh;
    EXPECT_EQ(m.Now(), c.made_from[0]) << "the machine's time moves by its own work alone";
    m.WaitUntil(c.made_from[0] + 2 * kTicksPerRefresh);
    EXPECT_EQ(m.Now(), c.made_from[0] + 2 * kTicksPerRefresh);
    EXPECT_GE(clock->now, m.Now()) << "held back by the host's clock";
    m.PowerOff();
    EXPECT_TRUE(clock->interrupted) << "a sleep on the host's clock ends when switched off";
  }
}

// A viewer's machine samples its first refresh at power-on, as always, but shows it only once
// told (the program's sound has begun) or as the next refresh comes; in virtual time at once.
TEST(FirstRefresh, AViewersIsHeldUntilShownOrTheNextComes) {
  struct Case {
    const char* name;
    bool virtual_time;
    bool told;
  };
  for (const Case& c : {Case{"virtual", true, false}, Case{"viewer, told", false, true},
                        Case{"viewer, not told", false, false}}) {
    SCOPED_TRACE(c.name);
    MachineConfig config;
    config.virtual_time = c.virtual_time;
    config.clock = [](platform::Ticks from) { return std::make_unique<SleepingClock>(from); };
    Machine m(config);
    Counter sink;
    m.AddSink(&sink);
    m.Access();
    m.VideoMemory()[0] = 7;  // after the first refresh was sampled
    EXPECT_EQ(sink.first_byte.size(), c.virtual_time ? 1u : 0u);
    if (c.told) {
      m.ShowHeldRefresh();
      EXPECT_EQ(sink.first_byte, std::vector<uint8_t>{0}) << "as it was sampled";
    }
    m.WaitUntil(kTicksPerRefresh);
    EXPECT_EQ(sink.first_byte, (std::vector<uint8_t>{0, 7})) << "each once, in order";
  }
}

}  // namespace
