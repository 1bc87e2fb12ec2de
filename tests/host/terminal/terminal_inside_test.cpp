// The tracker rows beside the picture in a terminal: where they fit, the picture gives up their
// columns; where they do not, the picture keeps the whole terminal and no rows are written. The
// row playing is in the middle, in reverse video, whatever rows there are room for.
#include "host/terminal/terminal_inside.h"

#include <gtest/gtest.h>

#include "host/inside/tracker_text.h"

namespace {

struct RoomCase {
  const char* name;
  bool on;
  host::TerminalSize terminal;
  host::TerminalSize picture;
};

TEST(TerminalInside, ThePictureGivesUpTheRowsColumnsOnlyWhereTheyFit) {
  const RoomCase cases[] = {
      {"Off", false, {200, 50}, {200, 50}},
      {"Wide", true, {200, 50}, {200 - host::kTrackerTextWidth - 2, 50}},
      {"JustWideEnough", true, {88, 20}, {40, 20}},
      {"OneColumnShort", true, {87, 20}, {87, 20}},
      {"TooFewRows", true, {200, 14}, {200, 14}},
  };
  for (const RoomCase& c : cases) {
    music::KitOptions kit;
    kit.script = std::make_shared<music::ScriptedSong>();  // no patterns: rows left blank
    host::TerminalInside inside(kit);
    if (c.on) inside.Toggle();
    EXPECT_EQ(inside.PictureSize(c.terminal), c.picture) << c.name;
    host::Frame frame;
    std::string out;
    inside.Append(frame, c.terminal, true, out);
    EXPECT_EQ(out.empty(), c.picture == c.terminal) << c.name << ": rows written where they fit";
  }
}

// A sheet of one pattern whose row r has note r + 1 on channel 0.
music::SongSheet CountingSheet() {
  music::SongSheet sheet;
  sheet.channels = 4;
  sheet.orders = {0};
  sheet.patterns.resize(1);
  sheet.patterns[0].rows = 64;
  sheet.patterns[0].cells.resize(64 * 4);
  for (int r = 0; r < 64; ++r) sheet.patterns[0].cells[static_cast<size_t>(r * 4)].note = 49;
  return sheet;
}

TEST(TrackerText, ThePlayingRowInTheMiddleInReverseVideo) {
  const host::TrackerRows rows = host::TrackerAt(CountingSheet(), 0, 30);
  for (const int height : {18, 10, 5, 2}) {
    const std::string text = host::TrackerText(rows, 50, 3, height);
    const size_t reverse = text.find("\x1b[7m30 C-1 ");
    ASSERT_NE(reverse, std::string::npos) << height << " rows";
    // Its line's place: row 3 for the header, then the rows nearest the one playing.
    const int shown = height - 1;
    const int playing_line = 3 + 1 + (shown - 1) / 2;
    const std::string place = "\x1b[" + std::to_string(playing_line) + ";50H";
    EXPECT_EQ(text.rfind(place, reverse), reverse - place.size()) << height << " rows";
  }
  EXPECT_EQ(host::TrackerText(rows, 1, 1, 1), "") << "no room for more than the header";
}

}  // namespace
