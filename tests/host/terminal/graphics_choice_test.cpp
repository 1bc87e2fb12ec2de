// What the terminal's replies say, and the way of drawing chosen from them and the request.
#include "host/terminal/graphics_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using host::CellPixels;
using host::ChooseGraphics;
using host::ParseTerminalReplies;
using host::TerminalGraphics;
using host::TerminalGraphicsChoice;
using host::TerminalReplies;

struct ReplyCase {
  std::string name;
  std::string bytes;
  bool answered, kitty, sixel;
  std::optional<CellPixels> cell;
  std::optional<int> registers;
  std::string typed = "";  // the keys among the replies, kept for the viewer
};
void PrintTo(const ReplyCase& c, std::ostream* out) {
  *out << c.name;
}
class Replies : public testing::TestWithParam<ReplyCase> {};

TEST_P(Replies, AreReadFromWhatTheTerminalSent) {
  const ReplyCase& c = GetParam();
  const TerminalReplies r = ParseTerminalReplies(c.bytes);
  EXPECT_EQ(r.answered, c.answered);
  EXPECT_EQ(r.kitty_graphics, c.kitty);
  EXPECT_EQ(r.sixel, c.sixel);
  EXPECT_EQ(r.cell, c.cell);
  EXPECT_EQ(r.colour_registers, c.registers);
  EXPECT_EQ(r.typed, c.typed);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Replies,
    testing::Values(
        ReplyCase{"XtermAsVt340", "\x1b[6;20;10t\x1b[?1;0;16S\x1b[?63;1;2;4;6;9;15;22c", true,
                  false, true, CellPixels{10, 20}, 16},
        ReplyCase{"Kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;18;9t\x1b[?62;c", true, true, false,
                  CellPixels{9, 18}, std::nullopt},
        ReplyCase{"KittyRefusing", "\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62;c", true, false, false,
                  std::nullopt, std::nullopt},
        ReplyCase{"AnotherImagesReply", "\x1b_Gi=7;OK\x1b\\\x1b[?62;c", true, false, false,
                  std::nullopt, std::nullopt},
        // Registers not granted (status 3), a 4 that is part of 14, keys typed meanwhile.
        ReplyCase{"NoSixel", "ab\x1b[?1;3;0Scd\x1b[?64;14c", true, false, false, std::nullopt,
                  std::nullopt, "abcd"},
        ReplyCase{"KeysAmongTheReplies", "q\x1b_Gi=31;OK\x1b\\ \x1b[C\x1b[6;18;9t\x1b[?62;c", true,
                  true, false, CellPixels{9, 18}, std::nullopt, "q \x1b[C"},
        ReplyCase{"Vt100", "\x1b[?1;2c", true, false, false, std::nullopt, std::nullopt},
        // Device attributes not yet complete: the wait goes on.
        ReplyCase{"CutShort", "\x1b[6;20;10t\x1b[?62;4", false, false, false, CellPixels{10, 20},
                  std::nullopt, "\x1b[?62;4"},
        ReplyCase{"Nothing", "", false, false, false, std::nullopt, std::nullopt}),
    [](const auto& test) { return test.param.name; });

TerminalReplies Said(bool kitty, bool sixel, std::optional<int> registers = std::nullopt) {
  TerminalReplies r;
  r.answered = true;
  r.kitty_graphics = kitty;
  r.sixel = sixel;
  r.colour_registers = registers;
  return r;
}

struct ChoiceCase {
  std::string name;
  TerminalGraphicsChoice request;
  bool multiplexer;
  TerminalReplies replies;
  TerminalGraphics chosen;
};
void PrintTo(const ChoiceCase& c, std::ostream* out) {
  *out << c.name;
}
class Choice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, FollowsTheRequestThenTheTerminal) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(ChooseGraphics(c.request, c.multiplexer, c.replies), c.chosen);
}

using G = TerminalGraphics;
using R = TerminalGraphicsChoice;
INSTANTIATE_TEST_SUITE_P(
    Requests, Choice,
    testing::Values(
        ChoiceCase{"AutoKitty", R::kAuto, false, Said(true, false), G::kKitty},
        ChoiceCase{"AutoBothTakesKitty", R::kAuto, false, Said(true, true), G::kKitty},
        ChoiceCase{"AutoSixel", R::kAuto, false, Said(false, true, 256), G::kSixel},
        ChoiceCase{"AutoSixelUnsaid", R::kAuto, false, Said(false, true), G::kSixel},
        ChoiceCase{"AutoSixelTooFewColours", R::kAuto, false, Said(false, true, 16), G::kBlocks},
        ChoiceCase{"AutoNeither", R::kAuto, false, Said(false, false), G::kBlocks},
        ChoiceCase{"AutoNoAnswer", R::kAuto, false, {}, G::kBlocks},
        ChoiceCase{"AutoInTmux", R::kAuto, true, Said(true, true), G::kBlocks},
        ChoiceCase{"KittyAskedInTmux", R::kKitty, true, {}, G::kKitty},
        ChoiceCase{"SixelAskedOfAnyTerminal", R::kSixel, false, Said(true, false), G::kSixel},
        ChoiceCase{"BlocksAsked", R::kBlocks, false, Said(true, true), G::kBlocks}),
    [](const auto& test) { return test.param.name; });

TEST(CellPixels, ComeFromTheWindowSizeThenTheReplyThenACommonSize) {
  TerminalReplies said;
  said.cell = CellPixels{8, 16};
  EXPECT_EQ(host::ChooseCellPixels(CellPixels{9, 18}, said), (CellPixels{9, 18}));
  EXPECT_EQ(host::ChooseCellPixels(CellPixels{0, 0}, said), (CellPixels{8, 16}));
  EXPECT_EQ(host::ChooseCellPixels(std::nullopt, {}), host::kCommonCell);
}

}  // namespace
