#pragma once
// The tracker rows as terminal text: a line saying where the song is, then the rows around the
// row playing, that one in reverse video, each at its place on the screen.
#include <string>

#include "host/inside/tracker_rows.h"

namespace host {

// A row's text, "12 C-2 01 C40|--- 00 000|...", is this wide for four channels.
inline constexpr int kTrackerTextWidth = 2 + kShownChannels * 11;

// The text's bytes drawn from column `left` and row `top` (both from 1) down `height` rows at
// most, each line padded to kTrackerTextWidth so that it covers the line before it. With fewer
// rows than all, those nearest the row playing.
std::string TrackerText(const TrackerRows& rows, int left, int top, int height);

}  // namespace host
