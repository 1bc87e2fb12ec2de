// Where a recording begins and ends, as the command line gives it: --start with --record is the
// span's first position, the same as --record-from, and the two together are refused; what only
// a recording takes is refused without one. How the window presents and the emulated display's
// rate: defaults, the names, a bad one refused. The video settings' values.
#include "host/app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::variant<host::Options, int> Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "vilkuset");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return host::ParseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(Options, StartWithARecordBeginsItsSpan) {
  struct Case {
    std::vector<std::string> args;
    std::optional<int> from, to, start;
  };
  const Case cases[] = {
      {{"--start", "20", "--record", "out/"}, 20, {}, 20},
      {{"--start", "20", "--record-to", "21", "--record", "a.wav"}, 20, 21, 20},
      {{"--record-from", "3", "--record-to", "5", "--record", "a.wav"}, 3, 5, {}},
      {{"--start", "20"}, {}, {}, 20},  // no recording: only where the viewer begins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    const auto parsed = Parse(c.args);
    ASSERT_TRUE(std::holds_alternative<host::Options>(parsed));
    const host::Options& o = std::get<host::Options>(parsed);
    EXPECT_EQ(o.record_from, c.from);
    EXPECT_EQ(o.record_to, c.to);
    EXPECT_EQ(o.start, c.start);
  }
}

TEST(Options, StartAndRecordFromTogetherAreABadOption) {
  testing::internal::CaptureStderr();
  const auto parsed = Parse({"--start", "2", "--record-from", "3", "--record", "a.wav"});
  const std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(std::holds_alternative<int>(parsed));
  EXPECT_EQ(std::get<int>(parsed), 2);
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;  // one line
}

TEST(Options, PresentAndVgaRateDefaultToAutoAndTheVgasOwnRate) {
  struct Case {
    std::vector<std::string> args;
    host::PresentChoice present;
    host::VgaRate rate;
  };
  const Case cases[] = {
      {{}, host::PresentChoice::kAuto, host::VgaRate::kVga},
      {{"--present", "display"}, host::PresentChoice::kDisplay, host::VgaRate::kVga},
      {{"--present", "source", "--vga-rate", "host"},
       host::PresentChoice::kSource,
       host::VgaRate::kHost},
      {{"--vga-rate", "vga"}, host::PresentChoice::kAuto, host::VgaRate::kVga},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const auto parsed = Parse(c.args);
    ASSERT_TRUE(std::holds_alternative<host::Options>(parsed));
    EXPECT_EQ(std::get<host::Options>(parsed).present, c.present);
    EXPECT_EQ(std::get<host::Options>(parsed).vga_rate, c.rate);
  }
  for (const char* bad : {"--present=vsync", "--vga-rate=60"}) {
    testing::internal::CaptureStderr();
    const auto parsed = Parse({bad});
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(std::holds_alternative<int>(parsed)) << bad;
    EXPECT_EQ(std::get<int>(parsed), 2) << bad;
  }
}

// Every bad value: exit code 2 and one short line, however long the value was.
TEST(Options, ABadValueIsOneShortLineAndExitCodeTwo) {
  const std::string huge(5000, '9');
  const std::vector<std::vector<std::string>> cases = {
      {"--fps", "nan"},
      {"--record-seconds", "nan", "--record", "a.wav"},
      {"--record", ""},
      {"--scale", huge},
      {"--song", "a.mod", "--heap", huge},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.front() + " " + args[1].substr(0, 10));
    testing::internal::CaptureStderr();
    const auto parsed = Parse(args);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(std::holds_alternative<int>(parsed));
    EXPECT_EQ(std::get<int>(parsed), 2);
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;  // one line
    EXPECT_LT(errors.size(), 200u) << errors;
  }
}

// The video settings take only the values they name; anything else is a bad option.
TEST(Options, VideoSettingsOutsideTheirValuesAreBadOptions) {
  const std::vector<std::string> cases[] = {
      {"--record-fps", "61"},
      {"--record-fps", "0"},
      {"--record-quality", "best"},
      {"--record-audio-rate", "22050"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    testing::internal::CaptureStderr();
    const auto parsed = Parse({args[0], args[1], "--record", "a.mp4"});
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(std::holds_alternative<int>(parsed));
    EXPECT_EQ(std::get<int>(parsed), 2);
    EXPECT_EQ(errors.rfind("vilkuset: " + args[0], 0), 0u) << errors;
  }
  const auto parsed = Parse({"--record-fps", "50", "--record-quality", "lossless",
                             "--record-audio-rate", "48000", "--record", "a.mkv"});
  ASSERT_TRUE(std::holds_alternative<host::Options>(parsed));
  const host::Options& o = std::get<host::Options>(parsed);
  EXPECT_EQ(o.record_fps, 50);
  EXPECT_EQ(o.record_quality, "lossless");
  EXPECT_EQ(o.record_audio_rate, 48'000);
  EXPECT_FALSE(o.record_inside);
  const auto inside = Parse({"--record", "a.mp4", "--record-inside"});
  ASSERT_TRUE(std::holds_alternative<host::Options>(inside));
  EXPECT_TRUE(std::get<host::Options>(inside).record_inside);
}

TEST(Options, RecordingOnlyOptionsWithoutARecordAreABadOption) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--record-to", "3"},
                                             {"--record-from", "3"},
                                             {"--record-seconds", "5"},
                                             {"--record-size", "640x480"},
                                             {"--record-fps", "60"},
                                             {"--record-quality", "high"},
                                             {"--record-audio-rate", "48000"},
                                             {"--overwrite"},
                                             {"--record-inside"}}) {
    SCOPED_TRACE(args.front());
    testing::internal::CaptureStderr();
    const auto parsed = Parse(args);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(std::holds_alternative<int>(parsed));
    EXPECT_EQ(std::get<int>(parsed), 2);
    EXPECT_EQ(errors, "vilkuset: " + args.front() + " is for recordings; give --record PATH too\n");
  }
}

}  // namespace
