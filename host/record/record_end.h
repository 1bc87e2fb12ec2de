#pragma once
// The one line that says why a recording ended before the presentation did.
#include <optional>
#include <string>

#include "host/record/recorder.h"

namespace host {

// For a recording that ended by itself with something written: empty when the song left the
// chosen positions (that is what was asked), else why it ended, e.g. "the song started over at
// 1:09 before the presentation's end (position 26, row 61); recorded one pass".
std::string EndedLine(RecordEnd end, platform::Ticks at, platform::Ticks written,
                      const PositionRange& range);

// For a song that started over before the range began: "the song started over at 0:05 without
// reaching position 30; nothing recorded".
std::string NothingRecordedLine(platform::Ticks at, const PositionRange& range);

}  // namespace host
