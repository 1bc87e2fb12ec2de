// A seek lands exactly where a run from the start stands: the first refresh shown after it
// (pixels, all 256 DAC entries, the song pair) and the sound from then on are those of the
// whole run at the same refresh. On the presentation's own song, in virtual time.
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "host/runner/program_runner.h"
#include "host/session/clocked_session.h"
#include "music/kit_options.h"
#include "tests/host/session/page_clock.h"

namespace {

struct Picture {
  int64_t number = -1;
  platform::Ticks time = 0;
  uint16_t position = 0, row = 0;
  std::vector<uint8_t> pixels;
  platform::Palette dac{};
};

Picture Take(const host::Refresh& r) {
  return {r.number,
          r.time,
          r.tags.position,
          r.tags.row,
          std::vector<uint8_t>(r.pixels, r.pixels + 64000),
          *r.dac};
}

// Every sample frame the kit plays, from machine time 0.
struct Sound final : music::SampleSink {
  void OnSamples(int64_t first, const int16_t* stereo, size_t frames) override {
    samples.resize(2 * static_cast<size_t>(first));
    samples.insert(samples.end(), stereo, stereo + 2 * frames);
  }
  std::vector<int16_t> samples;
};

void UseSong(Sound* sound) {
  music::KitOptions kit;
  kit.sound = music::SoundChoice::kNone;
  kit.song_path = VILKUSET_SONG;
  kit.sample_sink = sound;
  music::ConfigureKit(kit);
}

platform::MachineConfig VirtualTime() {
  platform::MachineConfig config;
  config.virtual_time = true;
  return config;
}

// The first refresh of a run from the start at each song position.
struct FirstAtEachPosition final : host::RefreshSink {
  void OnRefresh(const host::Refresh& r) override {
    if (!first.contains(r.tags.position)) first[r.tags.position] = Take(r);
  }
  std::map<int, Picture> first;
};

class Seek : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    whole_ = new FirstAtEachPosition;
    whole_sound_ = new Sound;
    UseSong(whole_sound_);
    host::ProgramRunner runner(VirtualTime());
    runner.display().AddOutput(whole_);
    runner.Run();
    ASSERT_EQ(runner.ExitCode(), 0);
    ASSERT_TRUE(whole_->first.contains(26));
  }
  static void TearDownTestSuite() {
    delete whole_;
    delete whole_sound_;
    music::ConfigureKit({});
  }

  // What a viewer sees first after arriving at `position`, and what is heard for a second.
  static void ExpectLandedAt(int position, const Picture& seen, const Sound& heard) {
    const Picture& expected = whole_->first.at(position);
    EXPECT_EQ(seen.number, expected.number) << "position " << position;
    EXPECT_EQ(seen.position, expected.position);
    EXPECT_EQ(seen.row, expected.row);
    EXPECT_TRUE(seen.pixels == expected.pixels) << "pixels at position " << position;
    EXPECT_EQ(seen.dac, expected.dac) << "palette at position " << position;
    const auto from = 2 * static_cast<size_t>(platform::SampleAt(seen.time, music::kMixRate));
    const size_t second = 2 * music::kMixRate;
    ASSERT_GE(heard.samples.size(), from + second);
    EXPECT_TRUE(std::equal(heard.samples.begin() + from, heard.samples.begin() + from + second,
                           whole_sound_->samples.begin() + from))
        << "sound after position " << position;
  }

  static FirstAtEachPosition* whole_;
  static Sound* whole_sound_;
};
FirstAtEachPosition* Seek::whole_ = nullptr;
Sound* Seek::whole_sound_ = nullptr;

// The first refresh shown, then the run ends.
struct FirstShown final : host::RefreshSink {
  explicit FirstShown(host::ProgramRunner& run) : runner(run) {}
  void OnRefresh(const host::Refresh& r) override {
    if (first.number < 0) first = Take(r);
    if (r.time > first.time + platform::FromSeconds(1.1)) runner.RequestStop();
  }
  host::ProgramRunner& runner;
  Picture first;
};

class StartAt : public Seek, public ::testing::WithParamInterface<int> {};

TEST_P(StartAt, ShowsFirstWhatAWholeRunShowsThere) {
  Sound sound;
  UseSong(&sound);
  host::ProgramRunner runner(VirtualTime());
  FirstShown shown(runner);
  runner.display().AddOutput(&shown);
  runner.StartAt(GetParam());
  runner.Run();
  ExpectLandedAt(GetParam(), shown.first, sound);
}

INSTANTIATE_TEST_SUITE_P(Positions, StartAt, ::testing::Values(0, 2, 9, 12, 17, 26));

// The page's session replays to the start position the same way, then goes on on its clock.
TEST_F(Seek, PageStartAtShowsFirstWhatAWholeRunShowsThere) {
  Sound sound;
  UseSong(&sound);
  session_test::PageRun page;
  struct : host::RefreshSink {
    void OnRefresh(const host::Refresh& r) override {
      if (first.number < 0) first = Take(r);
      if (r.time > first.time + platform::FromSeconds(1.1)) session->RequestStop();
    }
    host::Session* session = nullptr;
    Picture first;
  } shown;
  shown.session = &page.session;
  page.session.display().AddOutput(&shown);
  page.session.StartAt(12);
  page.session.Run();
  ExpectLandedAt(12, shown.first, sound);
}

// The page's keys come between the program's sleeps: a seek from position 5 on by one lands
// where a whole run stands; a pause there stands the clock still until resumed.
TEST_F(Seek, PageSeekAndPauseBetweenSleeps) {
  Sound sound;
  UseSong(&sound);
  session_test::PageRun page;
  struct : host::RefreshSink {
    void OnRefresh(const host::Refresh& r) override {
      if (landed.number < 0 && session->Status().arrivals > 0) landed = Take(r);
      if (landed.number >= 0) {
        if (r.number != last + 1 && last >= 0) gaps++;
        last = r.number;
      }
      if (landed.number >= 0 && r.time > landed.time + platform::FromSeconds(1.1))
        session->RequestStop();
    }
    host::Session* session = nullptr;
    Picture landed;
    int64_t last = -1;
    int gaps = 0;
  } shown;
  shown.session = &page.session;
  page.session.display().AddOutput(&shown);
  bool asked = false, paused = false;
  page.between_sleeps = [&] {
    const host::ViewerStatus status = page.session.Status();
    if (!asked && status.position == 5) {
      page.session.SeekBy(+1);
      asked = true;
    } else if (asked && status.arrivals > 0 && !paused) {
      page.session.SetPaused(true);
      paused = true;
    } else if (paused && page.naps >= 10 && page.session.Status().paused) {
      page.session.SetPaused(false);
    }
  };
  page.session.Run();
  EXPECT_GE(page.naps, 10) << "the clock stood still while paused";
  EXPECT_EQ(shown.gaps, 0) << "after the pause the run goes on at the next refresh";
  ExpectLandedAt(6, shown.landed, sound);
}

// Once the program is done there is nothing to seek in: every host's session refuses.
TEST_F(Seek, NoneAfterTheEnd) {
  UseSong(nullptr);
  host::ProgramRunner runner(VirtualTime());
  runner.StartAt(26);
  runner.Run();
  session_test::PageRun page;
  page.session.StartAt(26);
  page.session.Run();
  for (host::Session* session : std::initializer_list<host::Session*>{&runner, &page.session}) {
    ASSERT_TRUE(session->Done());
    session->Seek(3);
    session->SetPaused(true);
    EXPECT_FALSE(session->Status().seeking);
  }
}

// Holds the run at the first refresh at a position until the test has asked for its seek, then
// keeps the first refresh of the new run: the first that does not follow the one before (the
// old run shows every refresh in virtual time, the new one none before its target).
struct SeekDuringRun final : host::RefreshSink {
  // At the first refresh `into` seconds or more into song position `position`.
  explicit SeekDuringRun(int position, double into = 0) : when_at(position), into_seconds(into) {}
  void OnRefresh(const host::Refresh& r) override {
    std::unique_lock lock(mutex);
    if (r.tags.position == when_at && first_at < 0) first_at = r.time;
    if (!reached && r.tags.position == when_at &&
        r.time - first_at >= platform::FromSeconds(into_seconds)) {
      reached = true;
      last_before = r.number;
      changed.notify_all();
      changed.wait(lock, [this] { return asked; });
    } else if (reached && landed.number < 0 && r.number != last_before + 1) {
      landed = Take(r);
    } else if (reached && landed.number < 0) {
      last_before = r.number;  // the old run's refreshes until the seek takes
    }
    if (landed.number >= 0 && r.time > landed.time + platform::FromSeconds(1.1) && !ended) {
      ended = true;
      changed.notify_all();
    }
  }
  int when_at;
  double into_seconds;
  platform::Ticks first_at = -1;
  std::mutex mutex;
  std::condition_variable changed;
  bool reached = false, asked = false, ended = false;
  int64_t last_before = 0;
  Picture landed;
};

TEST_F(Seek, BackwardsAndOnByOneLandWhereAWholeRunStands) {
  struct Case {
    int when_at;
    int delta;  // SeekBy
  };
  for (const Case c : {Case{12, -3}, Case{5, +1}}) {
    Sound sound;
    UseSong(&sound);
    host::ProgramRunner runner(VirtualTime());
    SeekDuringRun watch(c.when_at);
    runner.display().AddOutput(&watch);
    runner.Start();
    {
      std::unique_lock lock(watch.mutex);
      watch.changed.wait(lock, [&] { return watch.reached; });
      runner.SeekBy(c.delta);
      watch.asked = true;
      watch.changed.notify_all();
      watch.changed.wait(lock, [&] { return watch.ended; });
    }
    runner.Stop();
    ExpectLandedAt(c.when_at + c.delta, watch.landed, sound);
  }
}

// Left, as players do: to the start of the position shown when more than a second into it,
// else to the previous position's; either lands where a whole run stands.
TEST_F(Seek, LeftGoesToThisPositionsStartWhenWellIntoIt) {
  struct Case {
    int when_at;
    double into;
    int lands_at;
  };
  for (const Case c : {Case{12, 0, 11}, Case{12, 1.5, 12}}) {
    Sound sound;
    UseSong(&sound);
    host::ProgramRunner runner(VirtualTime());
    SeekDuringRun watch(c.when_at, c.into);
    runner.display().AddOutput(&watch);
    runner.Start();
    {
      std::unique_lock lock(watch.mutex);
      watch.changed.wait(lock, [&] { return watch.reached; });
      runner.Command(host::ViewerCommand::kPrevious);
      watch.asked = true;
      watch.changed.notify_all();
      watch.changed.wait(lock, [&] { return watch.ended; });
    }
    runner.Stop();
    ExpectLandedAt(c.lands_at, watch.landed, sound);
  }
}

// Left after a step back over the start of a position, paused: the step's replay knows when
// the position it lands in began, so Left goes to that position's start, not to the one before.
TEST_F(Seek, LeftAfterAStepBackOverAPositionsStartLandsAtThatStart) {
  UseSong(nullptr);
  host::SessionSettings settings;
  settings.machine = VirtualTime();
  settings.start = 5;
  host::ProgramRunner runner(settings);
  // Each landing, once its first refresh has reached the outputs.
  struct Landings final : host::RefreshSink {
    void OnRefresh(const host::Refresh&) override {
      std::lock_guard lock(mutex);
      shown = arrivals;
      landed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable landed;
    uint32_t arrivals = 0, shown = 0;
  } landings;
  runner.display().AddOutput(&landings);
  runner.OnArrival([&] {
    std::lock_guard lock(landings.mutex);
    ++landings.arrivals;
  });
  const auto await_arrival = [&](uint32_t n) {
    std::unique_lock lock(landings.mutex);
    landings.landed.wait(lock, [&] { return landings.shown >= n; });
  };
  runner.SetPaused(true);
  runner.Start();
  await_arrival(1);
  ASSERT_EQ(runner.Status().position, 5);
  ASSERT_EQ(runner.Status().row, 0);
  runner.Command(host::ViewerCommand::kStepBack);
  await_arrival(2);
  ASSERT_EQ(runner.Status().position, 4);
  ASSERT_GT(runner.Status().into_position, platform::FromSeconds(1.0));
  runner.Command(host::ViewerCommand::kPrevious);
  await_arrival(3);
  const host::ViewerStatus status = runner.Status();
  runner.Stop();
  EXPECT_EQ(status.position, 4);
  EXPECT_EQ(status.row, 0);
  EXPECT_EQ(status.refresh, whole_->first.at(4).number);
}

}  // namespace
