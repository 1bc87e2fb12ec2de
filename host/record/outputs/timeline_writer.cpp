#include "host/record/outputs/timeline_writer.h"

#include <cstdio>

namespace host {

TimelineWriter::TimelineWriter(std::filesystem::path path) : file_(std::move(path)) {
  static constexpr char kHeader[] = "refresh,time,position,row,scene\n";
  file_.Write(kHeader, sizeof kHeader - 1);
}

void TimelineWriter::Add(const Refresh& r) {
  // Seconds to the nanosecond, from whole clock ticks: the same text on every machine.
  constexpr int64_t kBillion = 1'000'000'000;
  int64_t seconds = r.time / platform::kTicksPerSecond;
  int64_t ns = (r.time % platform::kTicksPerSecond * kBillion + platform::kTicksPerSecond / 2) /
               platform::kTicksPerSecond;
  if (ns == kBillion) ++seconds, ns = 0;
  char line[160];
  const int n = std::snprintf(line, sizeof line, "%lld,%lld.%09lld,%u,%u,%s\n",
                              static_cast<long long>(r.number), static_cast<long long>(seconds),
                              static_cast<long long>(ns), static_cast<unsigned>(r.tags.position),
                              static_cast<unsigned>(r.tags.row), r.tags.scene);
  file_.Write(line, static_cast<size_t>(n < static_cast<int>(sizeof line) ? n : sizeof line - 1));
}

}  // namespace host
