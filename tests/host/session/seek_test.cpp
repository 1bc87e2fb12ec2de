// A seek lands exactly where a run from the start stands: the first refresh shown after it
// (pixels, all 256 DAC entries, the song pair) and the sound from then on are those of the
// whole run at the same refresh. On the presentation's own song, in virtual time.
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "host/runner/program_runner.h"
#include "music/kit_options.h"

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

// Holds the run at the first refresh at a position until the test has asked for its seek, then
// keeps the first refresh of the new run: the first that does not follow the one before (the
// old run shows every refresh in virtual time, the new one none before its target).
struct SeekDuringRun final : host::RefreshSink {
  explicit SeekDuringRun(int position) : when_at(position) {}
  void OnRefresh(const host::Refresh& r) override {
    std::unique_lock lock(mutex);
    if (!reached && r.tags.position == when_at) {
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

}  // namespace
