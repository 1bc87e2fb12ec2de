// The kit in virtual time: what polls report and when, the poll-wait rule, the samples handed
// to the recorder, the device choice, the song's file name and the shutdown's failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "music/module_file.h"
#include "music/xmp_song.h"
#include "tests/music/fake_devices.h"
#include "tests/music/kit_fixture.h"
#include "tests/music/song_fixtures.h"

namespace musictest {
namespace {

using modwriter::ModSong;
using music::SongPair;
using platform::SampleAt;
using platform::Ticks;
using platform::TimeOfSample;

constexpr int64_t kTickFrames = 882;  // speed 6, tempo 125: 2.5 / 125 s at 44,100 Hz
constexpr int64_t kRowFrames = 6 * kTickFrames;

// Polls, and nothing else, until `until`; the moments at which the reported pair changed.
struct PollTrace {
  std::vector<std::pair<Ticks, SongPair>> changes;
  int polls = 0;
};
PollTrace PollOnly(platform::Machine& machine, Ticks until) {
  PollTrace trace;
  SongPair last{0xFFFF, 0xFFFF};
  while (machine.Now() < until) {
    PollMusic();
    ++trace.polls;
    const SongPair pair{PlayerInfo->Position, PlayerInfo->Row};
    if (!(pair == last)) trace.changes.emplace_back(machine.Now(), pair);
    last = pair;
  }
  return trace;
}

ModSong PlainSong() {
  return ModSong().FillWithNotes();
}

TEST_F(KitTest, FirstPollReportsPositionZeroRowZero) {
  StartSong(PlainSong());
  EXPECT_EQ(Poll(), (SongPair{0, 0}));
  EXPECT_EQ(PlayerPtrCopy, &ModPlayer);
}

TEST_F(KitTest, RowsChangeOnTheirFirstSampleAndPollingSleepsBetweenTicks) {
  StartSong(PlainSong());
  const int64_t first_frame = SampleAt(machine_.Now(), music::kMixRate) + 1;
  const PollTrace trace = PollOnly(machine_, platform::FromSeconds(2.0));
  ASSERT_GE(trace.changes.size(), 16u);
  for (size_t row = 0; row < trace.changes.size(); ++row) {
    const auto [time, pair] = trace.changes[row];
    EXPECT_EQ(pair, (SongPair{0, static_cast<uint16_t>(row)}));
    if (row == 0) continue;
    const Ticks heard =
        TimeOfSample(first_frame + static_cast<int64_t>(row) * kRowFrames, music::kMixRate);
    EXPECT_GE(time, heard) << "row " << row << " reported before it is heard";
    EXPECT_LE(time, heard + TimeOfSample(1, music::kMixRate) + platform::kAccessCost)
        << "row " << row;
  }
  // Each poll that saw nothing new slept to the next tick: about one poll per tick.
  EXPECT_LE(trace.polls, 2 * 2 * 50 + 2);
}

TEST_F(KitTest, PollAfterOtherAccessDoesNotWait) {
  StartSong(PlainSong());
  machine_.WaitUntil(machine_.Now() + TimeOfSample(10, music::kMixRate));  // into the first tick
  Poll();
  const Ticks before = machine_.Now();
  machine_.Access();
  Poll();
  EXPECT_EQ(machine_.Now(), before + 2 * platform::kAccessCost);
  Poll();  // right after a poll, same pair: sleeps to the next tick
  EXPECT_GE(machine_.Now(), before + TimeOfSample(kTickFrames - 12, music::kMixRate));
}

TEST_F(KitTest, PairAtTellsTheAudiblePairOfAnyMoment) {
  const Ticks before_play = machine_.Now() + 1000;
  machine_.WaitUntil(platform::FromSeconds(0.25));
  StartSong(PlainSong());
  const int64_t first_frame = SampleAt(machine_.Now(), music::kMixRate) + 1;
  const auto at_frame = [&](int64_t frame) {
    return music::PairAt(TimeOfSample(first_frame + frame, music::kMixRate));
  };
  EXPECT_EQ(music::PairAt(before_play), (SongPair{0, 0}));
  EXPECT_EQ(at_frame(3 * kRowFrames - 1), (SongPair{0, 2}));
  EXPECT_EQ(at_frame(3 * kRowFrames), (SongPair{0, 3}));
}

// --- What the recorder gets ---

class FrameCollector final : public music::SampleSink {
 public:
  void OnSamples(int64_t first_frame, const int16_t* stereo, size_t frames) override {
    if (first_frame != static_cast<int64_t>(samples.size() / 2)) gap = true;
    samples.insert(samples.end(), stereo, stereo + 2 * frames);
  }
  int64_t Frames() const { return static_cast<int64_t>(samples.size() / 2); }
  std::vector<int16_t> samples;
  bool gap = false;
};

// The song's own sound, tick after tick, as libxmp makes it.
std::vector<int16_t> SongSound(const ModSong& song, int64_t frames) {
  std::vector<uint8_t> file = song.Bytes();
  music::PrepareForPlayer(file);
  music::XmpSong xmp(file);
  xmp.Start(music::kMixRate);
  std::vector<int16_t> sound;
  while (static_cast<int64_t>(sound.size()) < 2 * frames) {
    const music::Tick tick = xmp.PlayTick();
    sound.insert(sound.end(), tick.stereo, tick.stereo + 2 * tick.frames);
  }
  sound.resize(2 * static_cast<size_t>(frames));
  return sound;
}

TEST_F(KitTest, RecorderGetsEveryFrameFromTimeZeroAlsoWhileNothingPolls) {
  FrameCollector collector;
  options_.sample_sink = &collector;
  const ModSong song = PlainSong();
  machine_.WaitUntil(platform::FromSeconds(0.3));  // before the kit starts: silence too
  Module* module = StartSong(song);
  const int64_t first_frame = SampleAt(machine_.Now(), music::kMixRate) + 1;
  machine_.WaitUntil(machine_.Now() + platform::FromSeconds(2.0));  // no polls at all
  // Refreshes alone have kept the sound going up to the last one.
  EXPECT_GE(
      collector.Frames(),
      SampleAt(platform::Machine::RefreshStart(machine_.RefreshesSampled() - 1), music::kMixRate));
  StopModule(module);
  const int64_t stop_frame = SampleAt(machine_.Now(), music::kMixRate) + 1;
  machine_.WaitUntil(machine_.Now() + platform::FromSeconds(0.1));
  FreeModule(module);
  CloseMusic();

  EXPECT_FALSE(collector.gap);
  EXPECT_EQ(collector.Frames(), SampleAt(machine_.Now(), music::kMixRate) + 1);
  const auto frames = [&](int64_t from, int64_t to) {
    return std::vector<int16_t>(collector.samples.begin() + 2 * from,
                                collector.samples.begin() + 2 * to);
  };
  EXPECT_EQ(frames(0, first_frame), std::vector<int16_t>(2 * first_frame, 0));
  EXPECT_EQ(frames(first_frame, stop_frame), SongSound(song, stop_frame - first_frame))
      << "the recorder must get exactly the song's samples, tick for tick";
  EXPECT_EQ(frames(stop_frame, collector.Frames()),
            std::vector<int16_t>(2 * (collector.Frames() - stop_frame), 0));
}

// --- The song starts over at position 0, row 0, whatever its restart byte ---

class Wrap : public KitTest, public ::testing::WithParamInterface<SongFixture> {};

TEST_P(Wrap, AfterTheLastPositionComesPositionZeroRowZero) {
  const ModSong& song = GetParam().song;
  StartSong(song);
  const PollTrace trace = PollOnly(machine_, platform::FromSeconds(20.0));
  int wraps = 0;
  for (size_t i = 1; i < trace.changes.size(); ++i) {
    const SongPair before = trace.changes[i - 1].second;
    const SongPair after = trace.changes[i].second;
    if (after.position < before.position) {
      ++wraps;
      EXPECT_EQ(before.position, song.orders.size() - 1);
      EXPECT_EQ(after, (SongPair{0, 0}));
    }
  }
  EXPECT_GE(wraps, 2);
}

std::vector<SongFixture> RestartFixtures() {
  std::vector<SongFixture> chosen;
  for (SongFixture& fixture : CourseFixtures())
    if (fixture.name.find("restart") != std::string::npos) chosen.push_back(fixture);
  return chosen;
}

std::string FixtureName(const ::testing::TestParamInfo<SongFixture>& test_info) {
  return TestName(test_info.param.name);
}

INSTANTIATE_TEST_SUITE_P(RestartBytes, Wrap, ::testing::ValuesIn(RestartFixtures()), FixtureName);

// --- Devices ---

struct DeviceCase {
  const char* name;
  music::SoundChoice choice;
  HostOutput host;
  bool virtual_time;
  bool expect_host;   // the host output plays
  const char* error;  // or the kit ends with this line
};

class DeviceChoice : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceChoice, PicksTheOutputOrFails) {
  const DeviceCase& c = GetParam();
  platform::MachineConfig config;
  config.virtual_time = c.virtual_time;
  platform::Machine machine(config);
  platform::MachineScope scope(machine);
  std::ostringstream console;
  machine.SetConsole(&console);
  FactoryLog log;
  music::KitOptions options;
  options.sound = c.choice;
  options.host_device = MakeFactory(c.host, log);
  music::ConfigureKit(options);
  const Ending ending = RunUntilExit([] { InitMusic(); });
  if (c.error != nullptr) {
    EXPECT_EQ(ending.code, 1);
    EXPECT_EQ(console.str(), std::string(c.error) + "\n");
  } else {
    EXPECT_FALSE(ending.exited) << console.str();
    EXPECT_EQ(log.opened, c.expect_host);
  }
  RunUntilExit([] { CloseMusic(); });
  music::ConfigureKit({});
}

using music::SoundChoice;
constexpr const char* kDeviceFailureLine = "MIDAS Error: Sound Device hardware failure";
INSTANTIATE_TEST_SUITE_P(
    Outputs, DeviceChoice,
    ::testing::Values(DeviceCase{"NoneNeverOpensTheHost", SoundChoice::kNone, HostOutput::kOpens,
                                 false, false, nullptr},
                      DeviceCase{"AutoOpensTheHost", SoundChoice::kAuto, HostOutput::kOpens, false,
                                 true, nullptr},
                      DeviceCase{"AutoFallsBackToSilence", SoundChoice::kAuto, HostOutput::kFails,
                                 false, false, nullptr},
                      DeviceCase{"AutoWithoutHostIsSilent", SoundChoice::kAuto,
                                 HostOutput::kMissing, false, false, nullptr},
                      DeviceCase{"AutoInVirtualTimeIsSilent", SoundChoice::kAuto,
                                 HostOutput::kOpens, true, false, nullptr},
                      DeviceCase{"HostOpens", SoundChoice::kHost, HostOutput::kOpens, true, true,
                                 nullptr},
                      DeviceCase{"HostThatFailsIsAnError", SoundChoice::kHost, HostOutput::kFails,
                                 true, false, kDeviceFailureLine},
                      DeviceCase{"HostMissingIsAnError", SoundChoice::kHost, HostOutput::kMissing,
                                 true, false, kDeviceFailureLine}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// Row changes as heard: with the silent device, and with a host output `latency` frames deep
// that is lost after `lost_after` frames (-1: never), a window's screen delay told the kit.
std::vector<std::pair<Ticks, SongPair>> HeardRows(
    music::SoundChoice choice, int64_t latency, int64_t* first_frame, int64_t lost_after = -1,
    std::chrono::nanoseconds screen_delay = std::chrono::nanoseconds(0)) {
  music::SetScreenDelay(screen_delay);
  platform::MachineConfig config;
  config.virtual_time = true;
  platform::Machine machine(config);
  platform::MachineScope scope(machine);
  modwriter::TempDir dir;
  FactoryLog log;
  music::KitOptions options;
  options.sound = choice;
  options.host_device = MakeFactory(HostOutput::kOpens, log, latency, lost_after);
  options.song_path = dir.Write("song.mod", CourseFixtures()[0].song.Bytes());
  music::ConfigureKit(options);
  InitMusic();
  Module* module = LoadModule("vilkuset.mod", &ModPlayer, nullptr);
  // Before the start: with the host's output PlayModule waits until the song is heard.
  *first_frame = SampleAt(machine.Now(), music::kMixRate) + 1;
  PlayModule(module, 0);
  auto changes = PollOnly(machine, platform::FromSeconds(6.0)).changes;
  CloseMusic();
  music::ConfigureKit({});
  music::SetScreenDelay(std::chrono::nanoseconds(0));
  return changes;
}

// A host's clock for a viewer's run in test time: a sleep is over at once.
struct TestHostClock final : platform::Clock {
  explicit TestHostClock(Ticks from) : now(from) {}
  Ticks Now() const override { return now; }
  void Spend(Ticks) override {}
  void SleepUntil(Ticks t) override { now = std::max(now, t); }
  void Interrupt() override {}
  bool IsVirtual() const override { return false; }
  Ticks now;
};

// Takes frames from the source by the host's clock and plays each `latency` frames later.
class HostClockedDevice final : public music::SoundDevice {
 public:
  HostClockedDevice(const TestHostClock& clock, music::AudioSource& source, int64_t latency)
      : clock_(clock), source_(source), latency_(latency), opened_at_(Frame()) {}
  void Start() override { Take(); }
  int64_t PlayingFrame() override {
    Take();
    return Frame() - opened_at_ - latency_;
  }
  void Close() override {}

 private:
  int64_t Frame() const { return SampleAt(clock_.now, music::kMixRate); }
  void Take() {
    std::vector<int16_t> block;
    for (int64_t due = Frame() - opened_at_ + 1; taken_ < due;) {
      block.resize(2 * static_cast<size_t>(due - taken_));
      source_.Fill(block.data(), static_cast<size_t>(due - taken_));
      taken_ = due;
    }
  }
  const TestHostClock& clock_;
  music::AudioSource& source_;
  int64_t latency_;
  int64_t opened_at_;
  int64_t taken_ = 0;
};

// A viewer's run through a host output `latency` frames deep, a window's screen delay told the
// kit: the row changes the program sees, by the machine's clock, and how far the host's clock
// stands ahead of the machine's after the song's start and at the end.
struct FollowedRun {
  std::vector<std::pair<Ticks, SongPair>> changes;
  int64_t refreshes_while_starting = 0;
  Ticks ahead_at_start = 0, ahead_at_end = 0;
};
FollowedRun FollowedRows(int64_t latency, std::chrono::nanoseconds screen_delay) {
  music::SetScreenDelay(screen_delay);
  TestHostClock* host = nullptr;
  platform::MachineConfig config;
  config.clock = [&host](Ticks from) {
    auto made = std::make_unique<TestHostClock>(from);
    host = made.get();
    return made;
  };
  platform::Machine machine(config);
  platform::MachineScope scope(machine);
  modwriter::TempDir dir;
  music::KitOptions options;
  options.sound = SoundChoice::kHost;
  options.host_device = [&host, latency](const music::DeviceRequest& request) {
    return std::make_unique<HostClockedDevice>(*host, *request.source, latency);
  };
  options.song_path = dir.Write("song.mod", CourseFixtures()[0].song.Bytes());
  music::ConfigureKit(options);
  InitMusic();
  Module* module = LoadModule("vilkuset.mod", &ModPlayer, nullptr);
  FollowedRun run;
  const int64_t refreshes = machine.RefreshesSampled();
  PlayModule(module, 0);
  run.refreshes_while_starting = machine.RefreshesSampled() - refreshes;
  run.ahead_at_start = host->now - machine.Now();
  run.changes = PollOnly(machine, platform::FromSeconds(6.0)).changes;
  run.ahead_at_end = host->now - machine.Now();
  CloseMusic();
  music::ConfigureKit({});
  music::SetScreenDelay(std::chrono::nanoseconds(0));
  return run;
}

TEST(DeviceTiming, WithTheHostOutputTheRowsComeAtTheSameMomentsAndTheMachineWaitsForTheSound) {
  constexpr int64_t kLatency = 4410;
  int64_t silent_start = 0;
  const auto silent = HeardRows(SoundChoice::kNone, 0, &silent_start);
  ASSERT_GT(silent.size(), 40u);
  struct Case {
    std::chrono::milliseconds screen_delay;
    int64_t ahead_frames;  // the sound's buffer, less what the screen takes
  };
  for (const Case c : {Case{std::chrono::milliseconds(0), kLatency},
                       Case{std::chrono::milliseconds(10), kLatency - 441}}) {
    SCOPED_TRACE(c.screen_delay.count());
    const FollowedRun run = FollowedRows(kLatency, c.screen_delay);
    EXPECT_EQ(run.changes, silent) << "every row at the moment a recording has it";
    EXPECT_EQ(run.refreshes_while_starting, 0) << "no refresh while the sound starts";
    // Half a refresh less: a row's first refresh is handed over that long after its row began.
    const Ticks ahead =
        platform::TimeOfSample(c.ahead_frames, music::kMixRate) - platform::kTicksPerRefresh / 2;
    const Ticks one_frame = platform::TimeOfSample(1, music::kMixRate);
    EXPECT_NEAR(static_cast<double>(run.ahead_at_start), static_cast<double>(ahead),
                static_cast<double>(2 * one_frame));
    EXPECT_NEAR(static_cast<double>(run.ahead_at_end), static_cast<double>(ahead),
                static_cast<double>(2 * one_frame));
  }
}

// Where the song stands at every moment, looked at every 5 microseconds for three seconds, with
// the song mixed at `rate`: each change of the pair and its moment.
std::vector<std::pair<Ticks, SongPair>> PairsAtRate(const std::vector<uint8_t>& song, int rate) {
  platform::MachineConfig config;
  config.virtual_time = true;
  platform::Machine machine(config);
  platform::MachineScope scope(machine);
  modwriter::TempDir dir;
  music::KitOptions options;
  options.sound = SoundChoice::kNone;
  options.mix_rate = rate;
  options.song_path = dir.Write("song.mod", song);
  music::ConfigureKit(options);
  InitMusic();
  PlayModule(LoadModule("vilkuset.mod", &ModPlayer, nullptr), 0);
  std::vector<std::pair<Ticks, SongPair>> changes;
  const Ticks step = platform::kTicksPerSecond / 200'000;
  for (Ticks t = machine.Now(); t < platform::FromSeconds(3.0); t += step) {
    machine.WaitUntil(t);
    const SongPair pair = music::PairAt(t);
    if (changes.empty() || !(changes.back().second == pair)) changes.emplace_back(t, pair);
  }
  CloseMusic();
  music::ConfigureKit({});
  return changes;
}

// libxmp's ticks are whole frames at the rate it mixes at, so at 48 kHz a tick starts up to a
// frame away from where it starts at 44.1 kHz; what the program sees must not move with it.
TEST(MixRate, TheSongStandsWhereItStandsAtEveryRate) {
  ModSong song = PlainSong();
  song.At(0, 0, 1) = {0, 0, modwriter::kSpeedOrTempo, 1};    // a row every tick
  song.At(0, 0, 2) = {0, 0, modwriter::kSpeedOrTempo, 131};  // ticks of no whole frame
  const std::vector<uint8_t> bytes = song.Bytes();
  const auto at_44100 = PairsAtRate(bytes, 44'100);
  ASSERT_GT(at_44100.size(), 100u);
  EXPECT_EQ(PairsAtRate(bytes, 48'000), at_44100);
}

TEST(DeviceTiming, LostOutputGoesOnSilentWithTheSameTiming) {
  constexpr int64_t kLatency = 4410;
  int64_t kept_start = 0;
  int64_t lost_start = 0;
  const auto kept = HeardRows(SoundChoice::kHost, kLatency, &kept_start);
  // Lost in the middle of a row, two seconds in.
  const auto lost = HeardRows(SoundChoice::kHost, kLatency, &lost_start, 2 * 44100 + 100);
  ASSERT_GT(kept.size(), 40u);
  EXPECT_EQ(lost_start, kept_start);
  EXPECT_EQ(lost, kept) << "every row change at the same moment, before and after the loss";
}

TEST_F(KitTest, FailureWhileClosingIsFatal) {
  FactoryLog log;
  options_.sound = SoundChoice::kHost;
  options_.host_device = MakeFactory(HostOutput::kOpensFailsOnClose, log);
  Module* module = StartSong(PlainSong());
  StopModule(module);
  FreeModule(module);
  const Ending ending = RunUntilExit([] { CloseMusic(); });
  EXPECT_EQ(ending.code, 1);
  EXPECT_EQ(console_.str(), "FATAL MIDAS uninitialization failure: device would not close\n");
}

// --- Which file is the song ---

class SongFile : public KitTest {
 protected:
  SongFile() : previous_(std::filesystem::current_path()) {
    std::filesystem::create_directories(dir_.Path() / "cwd");
    std::filesystem::create_directories(dir_.Path() / "data");
    std::filesystem::current_path(dir_.Path() / "cwd");
  }
  ~SongFile() override { std::filesystem::current_path(previous_); }

  // Plays the presentation's song name with these options; the line it ended with, if any.
  std::string Start() {
    music::ConfigureKit(options_);
    RunUntilExit([] {
      InitMusic();
      PlayModule(LoadModule("vilkuset.mod", &ModPlayer, nullptr), 0);
    });
    return console_.str();
  }
  void Put(const std::string& where, const ModSong& song) {
    modwriter::WriteFile(dir_.Path() / where, song.Bytes());
  }
  std::filesystem::path previous_;
};

TEST_F(SongFile, CurrentFolderFirstThenTheDataFolder) {
  options_.song_search_path = {(dir_.Path() / "data").string()};
  EXPECT_EQ(Start(), "MIDAS Error: File does not exist (vilkuset.mod; also looked in " +
                         (dir_.Path() / "data").string() + ")\n");
  console_.str("");
  Put("data/vilkuset.mod", ModSong("M.K."));
  EXPECT_EQ(Start(), "");
  Put("cwd/vilkuset.mod", ModSong("6CHN", 6));
  EXPECT_EQ(Start(), "");
  std::filesystem::resize_file(dir_.Path() / "cwd/vilkuset.mod", 100);
  EXPECT_EQ(Start(), "MIDAS Error: Invalid module file (vilkuset.mod)\n")
      << "the current folder's song wins";
}

// Something at the song's name in the working folder that is no song ends the search there, and
// the line names it; a FIFO with no writer does not hold the program up.
TEST_F(SongFile, WhatIsNoSongInTheWorkingFolderIsNamed) {
  Put("data/vilkuset.mod", ModSong());
  options_.song_search_path = {(dir_.Path() / "data").string()};
  const std::filesystem::path here = dir_.Path() / "cwd/vilkuset.mod";
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* line;
  };
  const Case cases[] = {
      {"folder", [&] { std::filesystem::create_directory(here); },
       "MIDAS Error: Unable to open file (vilkuset.mod)\n"},
      {"fifo", [&] { ASSERT_EQ(mkfifo(here.c_str(), 0600), 0); },
       "MIDAS Error: Unable to open file (vilkuset.mod)\n"},
      {"junk", [&] { modwriter::WriteFile(here, std::vector<uint8_t>(3000, 'x')); },
       "MIDAS Error: Invalid module file (vilkuset.mod)\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(here);
    c.make();
    console_.str("");
    EXPECT_EQ(Start(), c.line) << c.name;
  }
}

// A long $XDG_DATA_DIRS: the first folders named, the rest counted, on one short line.
TEST_F(SongFile, ManySearchFoldersMakeAShortLine) {
  for (int i = 0; i < 6000; ++i)
    options_.song_search_path.push_back("/nowhere/" + std::to_string(i) + "/vilkuset");
  const std::string line = Start();
  EXPECT_LT(line.size(), 300u) << line;
  EXPECT_TRUE(line.starts_with(
      "MIDAS Error: File does not exist (vilkuset.mod; also looked in /nowhere/0/vilkuset, "))
      << line;
  EXPECT_TRUE(line.ends_with(", /nowhere/5/vilkuset and 5994 more folders)\n")) << line;
}

TEST_F(SongFile, SongOptionReplacesTheName) {
  Put("cwd/vilkuset.mod", ModSong());
  Put("data/vilkuset.mod", ModSong());
  options_.song_search_path = {(dir_.Path() / "data").string()};
  options_.song_path = (dir_.Path() / "other.mod").string();
  EXPECT_EQ(Start(), "MIDAS Error: File does not exist (" + options_.song_path + ")\n");
  console_.str("");
  Put("other.mod", ModSong());
  EXPECT_EQ(Start(), "");
}

// --- Scripted songs, for the scene tests ---

TEST_F(KitTest, ScriptedSongNeedsNoFileAndMakesNoSound) {
  FrameCollector collector;
  options_.sample_sink = &collector;
  options_.script = std::make_shared<music::ScriptedSong>(
      music::ScriptedSong().Rows(0, 0, 1, 1000).Hold({5, 7}, 1000));
  music::ConfigureKit(options_);
  InitMusic();
  machine_.WaitUntil(5000);
  PlayModule(LoadModule("no such file", &ModPlayer, nullptr), 0);
  const Ticks start = machine_.Now();
  EXPECT_EQ(Poll(), (SongPair{0, 0}));
  EXPECT_EQ(Poll(), (SongPair{0, 1}));  // waited for the script's next change
  EXPECT_EQ(machine_.Now(), start + 1000);
  EXPECT_EQ(Poll(), (SongPair{5, 7}));
  EXPECT_EQ(collector.Frames(), 0);
}

}  // namespace
}  // namespace musictest
