#include "host/record/record_end.h"

#include <cstdio>

#include "host/viewer/status_line.h"
#include "scenes/scenes.h"

namespace host {

std::string EndedLine(RecordEnd end, platform::Ticks at, platform::Ticks written,
                      const PositionRange& range) {
  switch (end) {
    case RecordEnd::kNone:
    case RecordEnd::kLeftRange:
      return "";
    case RecordEnd::kLimit:
      return "stopped at the --record-seconds limit; recorded " + MinutesSeconds(written);
    case RecordEnd::kStartedOver: {
      const std::string before = range.to ? "passing position " + std::to_string(*range.to)
                                          : "the presentation's end (position " +
                                                std::to_string(kLastPosition) + ", row " +
                                                std::to_string(kLastRowBeforeEnd + 1) + ")";
      const std::string kept = range.from
                                   ? "recorded " + MinutesSeconds(written) + " from position " +
                                         std::to_string(*range.from) + " on"
                                   : "recorded one pass";
      return "the song started over at " + MinutesSeconds(at) + " before " + before + "; " + kept;
    }
  }
  return "";
}

std::string NothingRecordedLine(platform::Ticks at, const PositionRange& range) {
  return "the song started over at " + MinutesSeconds(at) + " without reaching position " +
         std::to_string(range.from.value_or(0)) + "; nothing recorded";
}

}  // namespace host
