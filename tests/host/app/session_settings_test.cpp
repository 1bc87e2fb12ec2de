// The session's settings as main makes them: what every output shares from the options, and
// what a recording and the window need of the session, decided from what they are.
#include "host/app/session_settings.h"

#include <gtest/gtest.h>

namespace {

host::SessionSettings Shared() {
  host::Options options;
  options.gentle = true;
  options.start = 12;
  options.frames_per_second = 0.0;
  options.sound = music::SoundChoice::kHost;
  options.song = "other.mod";
  return host::SessionSettingsFor(options);
}

TEST(SessionSettings, CarryWhatEveryOutputShares) {
  const host::SessionSettings s = Shared();
  EXPECT_TRUE(s.gentle);
  EXPECT_EQ(s.start, 12);
  EXPECT_EQ(s.machine.frames_per_second, 0.0);
  ASSERT_TRUE(s.kit);
  EXPECT_EQ(s.kit->sound, music::SoundChoice::kHost);
  EXPECT_EQ(s.kit->song_path, "other.mod");
  EXPECT_TRUE(s.kit->host_device);
  EXPECT_FALSE(s.machine.virtual_time);
}

struct RecordingCase {
  const char* path;
  bool gentle;     // a sound file alone has no pictures to calm
  int sound_rate;  // 0 asked: a video's 48 kHz, else the kit's own
};

class ForRecording : public ::testing::TestWithParam<RecordingCase> {};

TEST_P(ForRecording, RunsInVirtualTimeWithTheSoundToTheRecording) {
  host::SessionSettings shared = Shared();
  shared.machine.clock = [](platform::Ticks) { return std::unique_ptr<platform::Clock>(); };
  host::RecordJob job;
  job.path = GetParam().path;
  host::RecordSound sound;
  const host::RecordingRun run = host::ForRecording(job, shared, &sound);
  EXPECT_TRUE(run.session.machine.virtual_time);
  EXPECT_FALSE(run.session.machine.clock) << "no host's clock in virtual time";
  EXPECT_EQ(run.session.gentle, GetParam().gentle);
  EXPECT_FALSE(run.session.start) << "a recording runs from the start, unseen until its range";
  EXPECT_EQ(run.job.range.from, 12);
  EXPECT_EQ(run.session.machine.frames_per_second, 0.0);
  ASSERT_TRUE(run.session.kit);
  EXPECT_EQ(run.session.kit->sound, music::SoundChoice::kNone);
  EXPECT_FALSE(run.session.kit->host_device);
  EXPECT_EQ(run.session.kit->sample_sink, &sound);
  EXPECT_EQ(run.session.kit->mix_rate, GetParam().sound_rate);
  EXPECT_EQ(run.session.kit->song_path, "other.mod");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ForRecording,
                         ::testing::Values(RecordingCase{"out/", true, music::kMixRate},
                                           RecordingCase{"out.wav", false, music::kMixRate},
                                           RecordingCase{"out.mp4", true, 48'000},
                                           RecordingCase{"out.webm", true, 48'000}));

TEST(ForRecordingRange, AGivenRangeStartStays) {
  host::RecordJob job;
  job.path = "out/";
  job.range.from = 3;
  job.sound_rate = 44'100;
  host::RecordSound sound;
  const host::RecordingRun run = host::ForRecording(job, Shared(), &sound);
  EXPECT_EQ(run.job.range.from, 3);
  EXPECT_EQ(run.session.kit->mix_rate, 44'100);
}

TEST(ForWindow, TheHostsRateOnlyWhenAsked) {
  const host::SessionSettings shared = Shared();
  EXPECT_EQ(host::ForWindow(shared, host::VgaRate::kVga, 60).machine.ticks_per_refresh,
            platform::kTicksPerRefresh);
  const host::SessionSettings at_60 = host::ForWindow(shared, host::VgaRate::kHost, 60);
  EXPECT_EQ(at_60.machine.ticks_per_refresh, (platform::kTicksPerSecond + 30) / 60);
  EXPECT_TRUE(at_60.gentle);
  EXPECT_EQ(at_60.start, 12);
}

}  // namespace
