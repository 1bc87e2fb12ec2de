// Where a recording begins and ends, as the command line gives it: --start with --record is the
// span's first position, the same as --record-from, and the two together are refused; what only
// a recording takes is refused without one.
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

TEST(Options, RecordingOnlyOptionsWithoutARecordAreABadOption) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--record-to", "3"},
                                             {"--record-from", "3"},
                                             {"--record-seconds", "5"},
                                             {"--record-size", "640x480"},
                                             {"--overwrite"}}) {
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
