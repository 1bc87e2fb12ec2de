// The whole presentation with its own song, in virtual time, shown through the gentle stage: as
// it stands it has seconds that fail; as the stage shows it none fails, every refresh outside
// those seconds is the presentation's own, and on every cue the picture still changes.
#include <map>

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

}  // namespace
