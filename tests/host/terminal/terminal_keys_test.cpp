// The viewer's keys as terminals send them.
#include "host/terminal/terminal_keys.h"

#include <gtest/gtest.h>

namespace {

using host::ViewerCommand;
using Commands = std::vector<ViewerCommand>;

struct KeysCase {
  const char* name;
  std::vector<std::string> reads;  // what each read() returned
  Commands commands;
};
void PrintTo(const KeysCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminalKeysDecode : public ::testing::TestWithParam<KeysCase> {};

TEST_P(TerminalKeysDecode, GivesTheViewersCommands) {
  host::TerminalKeys keys;
  Commands commands;
  for (const std::string& read : GetParam().reads) {
    const Commands some = keys.Decode(read);
    commands.insert(commands.end(), some.begin(), some.end());
  }
  EXPECT_EQ(commands, GetParam().commands);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, TerminalKeysDecode,
    ::testing::Values(
        KeysCase{"SpaceAndQ", {" ", "q"}, {ViewerCommand::kTogglePause, ViewerCommand::kQuit}},
        KeysCase{"EscAlone", {"\x1b"}, {ViewerCommand::kQuit}},
        KeysCase{"Arrows", {"\x1b[C\x1b[D"}, {ViewerCommand::kNext, ViewerCommand::kPrevious}},
        KeysCase{"ArrowsInApplicationMode",
                 {"\x1bOC", "\x1bOD"},
                 {ViewerCommand::kNext, ViewerCommand::kPrevious}},
        KeysCase{"HomeEveryWay",
                 {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"},
                 Commands(4, ViewerCommand::kFromStart)},
        KeysCase{"SequenceSplitOverTwoReads", {"\x1b[", "C"}, {ViewerCommand::kNext}},
        KeysCase{"OtherKeysAndSequencesAreLeft", {"x\x1b[A\x1b[15~\x1bq"}, {}},
        KeysCase{"ModifiedArrowIsNotOurs", {"\x1b[1;5C"}, {}},
        // The terminal's answers to the start's questions, come late: none of it is a key.
        KeysCase{"LateKittyErrorReply", {"\x1b_Gi=31;EQUIT:quit\x1b\\"}, {}},
        KeysCase{
            "LateReplySplitOverReads", {"\x1b_Gi=31;qq", "q \x1b", "\\q"}, {ViewerCommand::kQuit}},
        KeysCase{"LateDeviceAttributesAndCellSize",
                 {"\x1b[?62;22c\x1b[6;20;10t", " "},
                 {ViewerCommand::kTogglePause}},
        KeysCase{"OtherTerminalStrings",
                 {"\x1bP1$r0mq\x1b\\\x1b]11;rgb:0/0/0\aq"},
                 {ViewerCommand::kQuit}}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
