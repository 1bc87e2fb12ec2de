// The whole presentation with its own song, in virtual time, shown through the gentle stage: as
// it stands it has seconds that fail; as the stage shows it none fails, every refresh outside
// those seconds is the presentation's own, and on every cue the picture still changes.
#include <cstdio>
#include <map>

#include "scenes/scenes.h"
#include "tests/host/gentle/side_by_side.h"

namespace {

using gentle_test::PlaySideBySide;
using gentle_test::SideBySide;

TEST(GentlePresentation, NoSecondFailsAndOnlyTheFailingOnesChangeAndEveryCueShows) {
  SideBySide both;
  ASSERT_TRUE(PlaySideBySide(VILKUSET_SONG, both));

  // The row flashes, the product pattern, the strobe: by either reading.
  const gentle::FailingCount given = gentle::CountFailing(both.given.Scenes());
  EXPECT_GT(given.patches, 60u);
  EXPECT_GT(given.pixels, 60u);
  const gentle::FailingCount shown = gentle::CountFailing(both.shown.Scenes());
  EXPECT_EQ(shown.either, 0u) << gentle::Describe(both.shown.Scenes());
  EXPECT_EQ(both.stage.counts().held, 0);

  const std::vector<bool> failing = both.given.InFailingSeconds();
  std::map<std::string, int> cues;
  for (size_t k = 0; k < both.seen.size(); ++k) {
    const SideBySide::Seen& s = both.seen[k];
    SCOPED_TRACE(s.scene + " refresh " + std::to_string(k));
    if (!failing[k]) {
      ASSERT_FALSE(s.calmed) << "outside the failing seconds, as it was";
    }
    if (s.changed_given) {
      ASSERT_TRUE(s.changed_shown) << "a change still shows";
    }
    if (s.cue) {
      ++cues[s.scene];
      ASSERT_TRUE(s.changed_shown);
    }
  }
  EXPECT_GE(cues["CreditsScene"], 10);
  EXPECT_GE(cues["InterludeScene"], 100);
  EXPECT_GE(cues["PatternScene"], 100);
}

// The product pattern calmed looks like itself in a dim room, not a dark one: over its last
// position the mean luminance shown is at least 0.20 (as it stands, 0.49), what was white is
// the lighter on every refresh, and full beats still pass as they are.
TEST(GentlePresentation, CalmedPatternIsAMidGreyWhiteTheLighterWithBeats) {
  SideBySide both;
  ASSERT_TRUE(PlaySideBySide(VILKUSET_SONG, both));
  double sum = 0;
  int refreshes = 0, untouched = 0;
  for (const SideBySide::Seen& s : both.seen) {
    if (s.scene != std::string("PatternScene") || s.position != kPlasma3EndPosition) continue;
    sum += s.mean_shown;
    ++refreshes;
    untouched += !s.calmed;
    if (s.dark_shown >= 0 && s.light_shown >= 0) {
      ASSERT_GT(s.light_shown, s.dark_shown) << "refresh at " << s.time;
    }
  }
  ASSERT_GT(refreshes, 70);
  const double mean = sum / refreshes;
  std::printf(
      "pattern at position %d: mean luminance shown %.3f over %d refreshes, %d as they are\n",
      kPlasma3EndPosition, mean, refreshes, untouched);
  EXPECT_GE(mean, 0.20);
  // Between its rests at the mid grey, full beats still pass as they are: one a second at least.
  EXPECT_GE(untouched, refreshes / 70);
}

}  // namespace
