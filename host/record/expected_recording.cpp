#include "host/record/expected_recording.h"

#include <algorithm>

namespace host {

std::optional<ExpectedRecording> ExpectRecording(const SongPass& pass, const PositionRange& range,
                                                 std::optional<platform::Ticks> limit) {
  // The run ends with the presentation or where the song starts over, whichever comes first;
  // the recorded span from the first entry into the range to the first entry out of it.
  std::optional<platform::Ticks> end = pass.presentation_end;
  if (pass.started_over) end = std::min(end.value_or(*pass.started_over), *pass.started_over);
  std::optional<platform::Ticks> from, to;
  for (const SongPass::Entry& entry : pass.entries) {
    if (end && entry.time >= *end) break;
    if (!from && range.Contains(entry.position)) {
      from = entry.time;
    } else if (from && !range.Contains(entry.position)) {
      to = entry.time;
      break;
    }
  }
  if (!from) return end ? std::optional(ExpectedRecording{*end, 0}) : std::nullopt;
  if (to) end = std::min(end.value_or(*to), *to);
  if (limit) end = std::min(end.value_or(*from + *limit), *from + *limit);
  if (!end) return std::nullopt;
  return ExpectedRecording{*end, *end - *from};
}

}  // namespace host
