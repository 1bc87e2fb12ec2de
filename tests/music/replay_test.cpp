// A replay (a viewer's seek): the song runs in virtual time on the silent device, and the host's
// output takes over once the machine goes on in real time, from what was heard at that moment.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/music/fake_devices.h"
#include "tests/music/kit_fixture.h"

namespace musictest {
namespace {

using music::SoundChoice;

struct ReplayCase {
  const char* name;
  SoundChoice sound;
  HostOutput output;
  int host_opened;         // times the factory handed out an output
  const char* error_line;  // what a failure prints, or nullptr
};

class ReplayHandover : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(ReplayHandover, TheHostOutputOpensWhenTheReplayEnds) {
  const ReplayCase& c = GetParam();
  platform::MachineConfig config;
  config.replaying = true;
  platform::Machine machine(config);
  platform::MachineScope scope(machine);
  std::ostringstream console;
  machine.SetConsole(&console);
  modwriter::TempDir dir;
  FactoryLog log;
  music::KitOptions options;
  options.sound = c.sound;
  options.host_device = MakeFactory(c.output, log, /*latency=*/4410);
  options.song_path = dir.Write("song.mod", modwriter::ModSong().FillWithNotes().Bytes());
  music::ConfigureKit(options);
  const Ending ending = RunUntilExit([&] {
    InitMusic();
    PlayModule(LoadModule("vilkuset.mod", &ModPlayer, nullptr), 0);
    while (machine.Now() < platform::FromSeconds(3.0)) PollMusic();  // at once: virtual time
    EXPECT_EQ(log.calls, 0) << "no output while replaying";
    const music::SongPair replayed{PlayerInfo->Position, PlayerInfo->Row};
    machine.GoRealTime();
    PollMusic();
    // The new output has nothing of its own to play yet: what is heard stays where it was.
    EXPECT_EQ((music::SongPair{PlayerInfo->Position, PlayerInfo->Row}), replayed);
    CloseMusic();
  });
  music::ConfigureKit({});
  EXPECT_EQ(log.calls, c.host_opened);
  EXPECT_EQ(ending.exited, c.error_line != nullptr);
  if (c.error_line != nullptr) {
    EXPECT_EQ(console.str(), std::string(c.error_line) + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ReplayHandover,
    ::testing::Values(
        ReplayCase{"AutoOpensTheHost", SoundChoice::kAuto, HostOutput::kOpens, 1, nullptr},
        ReplayCase{"AutoStaysSilentWithoutOne", SoundChoice::kAuto, HostOutput::kFails, 1, nullptr},
        ReplayCase{"NoneStaysSilent", SoundChoice::kNone, HostOutput::kOpens, 0, nullptr},
        ReplayCase{"HostThatFailsIsAnError", SoundChoice::kHost, HostOutput::kFails, 1,
                   "MIDAS Error: Sound Device hardware failure"}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
}  // namespace musictest
